#pragma once

class ZPUpdateImpl { public: static ZPUpdateImpl& instance(); void checkUpdate(bool silent); bool updateReady() const; };
