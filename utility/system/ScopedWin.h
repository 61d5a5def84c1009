#pragma once

// Small owners of Windows resources: each frees its resource at the end of
// its scope, once, with the call that resource needs.

#include <windows.h>
#include <objbase.h>
#include <wincrypt.h>

namespace utility {

// Holder of one resource of the kind Traits describes: Traits::Type, its
// "none" value, whether a value is a live resource, and how to free it.
template <class Traits>
class ScopedResource {
public:
    typedef typename Traits::Type Type;

    ScopedResource() = default;
    explicit ScopedResource(Type h) : h_(h) {}
    ~ScopedResource() { reset(); }
    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;
    ScopedResource(ScopedResource&& other) noexcept : h_(other.detach()) {}
    ScopedResource& operator=(ScopedResource&& other) noexcept {
        if (this != &other)
            reset(other.detach());
        return *this;
    }

    Type get() const { return h_; }
    bool valid() const { return Traits::valid(h_); }
    explicit operator bool() const { return valid(); }

    void reset(Type h = Traits::none()) {
        if (valid())
            Traits::close(h_);
        h_ = h;
    }

    Type detach() {
        Type h = h_;
        h_ = Traits::none();
        return h;
    }

    // For calls that hand a new resource out through a pointer; whatever was
    // held before is freed first.
    Type* receive() {
        reset();
        return &h_;
    }

private:
    Type h_ = Traits::none();
};

// Kernel handles (event, thread, process, file, mutex, token). Null and
// INVALID_HANDLE_VALUE both mean "none".
struct HandleTraits {
    typedef HANDLE Type;
    static Type none() { return nullptr; }
    static bool valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Type h) { CloseHandle(h); }
};

// Resources whose "none" is the zero value of their type.
template <class T>
struct ZeroIsNone {
    typedef T Type;
    static Type none() { return Type(); }
    static bool valid(Type h) { return h != Type(); }
};

// A search of FindFirstFile; INVALID_HANDLE_VALUE means "none".
struct FindTraits {
    typedef HANDLE Type;
    static Type none() { return INVALID_HANDLE_VALUE; }
    static bool valid(Type h) { return h != INVALID_HANDLE_VALUE; }
    static void close(Type h) { FindClose(h); }
};

struct RegKeyTraits : ZeroIsNone<HKEY> {
    static void close(HKEY h) { RegCloseKey(h); }
};

struct ModuleTraits : ZeroIsNone<HMODULE> {
    static void close(HMODULE h) { FreeLibrary(h); }
};

// A GDI object of type T (HBITMAP, HFONT, HBRUSH...) that its holder created.
template <class T>
struct GdiObjectTraits : ZeroIsNone<T> {
    static void close(T h) { DeleteObject(h); }
};

// A device context from CreateCompatibleDC or CreateDC.
struct CreatedDCTraits : ZeroIsNone<HDC> {
    static void close(HDC h) { DeleteDC(h); }
};

struct CryptProvTraits : ZeroIsNone<HCRYPTPROV> {
    static void close(HCRYPTPROV h) { CryptReleaseContext(h, 0); }
};

struct CryptHashTraits : ZeroIsNone<HCRYPTHASH> {
    static void close(HCRYPTHASH h) { CryptDestroyHash(h); }
};

// A COM interface pointer this holder owns one reference of.
template <class T>
struct ComTraits : ZeroIsNone<T*> {
    static void close(T* p) { p->Release(); }
};

// Memory a shell or COM call allocated for the caller with CoTaskMemAlloc.
template <class T>
struct CoTaskMemTraits : ZeroIsNone<T> {
    static void close(T p) { CoTaskMemFree(p); }
};

// Memory the system allocated for the caller with LocalAlloc.
template <class T>
struct LocalMemoryTraits : ZeroIsNone<T> {
    static void close(T p) { LocalFree(p); }
};

typedef ScopedResource<HandleTraits> ScopedHandle;
typedef ScopedResource<FindTraits> ScopedFind;
typedef ScopedResource<RegKeyTraits> ScopedRegKey;
typedef ScopedResource<ModuleTraits> ScopedModule;
typedef ScopedResource<GdiObjectTraits<HBITMAP>> ScopedBitmap;
typedef ScopedResource<CreatedDCTraits> ScopedCreatedDC;
typedef ScopedResource<CryptProvTraits> ScopedCryptProv;
typedef ScopedResource<CryptHashTraits> ScopedCryptHash;
template <class T>
using ScopedCom = ScopedResource<ComTraits<T>>;
template <class T>
using ScopedLocal = ScopedResource<LocalMemoryTraits<T>>;
template <class T>
using ScopedCoTaskMem = ScopedResource<CoTaskMemTraits<T>>;

// Selects an object into a device context and puts the previous one back at
// the end of the scope, before either is freed.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~ScopedSelect() {
        if (previous_ && previous_ != HGDI_ERROR)
            SelectObject(dc_, previous_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace utility
