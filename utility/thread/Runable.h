#pragma once

#include <type_traits>
#include <utility>

// A unit of work handed to whoever runs it (a worker thread, the main thread
// through a task, a timer). The receiver owns it and calls release when done.
class Runable {
public:
    virtual void release() { delete this; }
    virtual ~Runable() = default;
    virtual void run() = 0;
};

template <class T>
class MemberFuncRunable : public Runable {
public:
    typedef void (T::*Func)();
    MemberFuncRunable(T* object, Func func) : object_(object), func_(func) {}
    void run() override { (object_->*func_)(); }

private:
    T* object_;
    Func func_;
};

template <class T, class A>
class MemberFuncRunable1 : public Runable {
public:
    typedef void (T::*Func)(A);
    MemberFuncRunable1(T* object, Func func, A a) : object_(object), func_(func), a_(std::move(a)) {}
    void run() override { (object_->*func_)(a_); }

private:
    T* object_;
    Func func_;
    A a_;
};

template <class T, class A, class B>
class MemberFuncRunable2 : public Runable {
public:
    typedef void (T::*Func)(A, B);
    MemberFuncRunable2(T* object, Func func, A a, B b)
        : object_(object), func_(func), a_(std::move(a)), b_(std::move(b)) {}
    void run() override { (object_->*func_)(a_, b_); }

private:
    T* object_;
    Func func_;
    A a_;
    B b_;
};

template <class F>
class FunctionRunable : public Runable {
public:
    explicit FunctionRunable(F f) : f_(std::move(f)) {}
    void run() override { f_(); }

private:
    F f_;
};

// Heap-allocates the matching adapter; the caller hands the result on.
template <class T>
Runable* newRunable(T* object, void (T::*func)()) {
    return new MemberFuncRunable<T>(object, func);
}

template <class T, class A>
Runable* newRunable(T* object, void (T::*func)(A), A a) {
    return new MemberFuncRunable1<T, A>(object, func, std::move(a));
}

template <class T, class A, class B>
Runable* newRunable(T* object, void (T::*func)(A, B), A a, B b) {
    return new MemberFuncRunable2<T, A, B>(object, func, std::move(a), std::move(b));
}

template <class F>
Runable* newFunctionRunable(F f) {
    return new FunctionRunable<F>(std::move(f));
}

// Selects the overloads that wrap a callable, leaving a Runable pointer (or
// one to a derived adapter) to the overload that takes it as it is.
template <class F>
using IfCallable = typename std::enable_if<!std::is_convertible<F, Runable*>::value>::type;
