// IUnknown reference counting for the layer's objects, which live on one thread.
#pragma once

#include <unknwn.h>

#include <utility>

namespace pmb {

// Implements IUnknown over Interface with a plain, non-atomic count; QueryInterface answers only
// IID_IUnknown.
template <typename Interface>
class RefCounted : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // Deletes through the protected virtual destructor, so objects must be made with new and
        // not on the stack.
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    // Starts at 1, so new hands the creator its reference.
    ULONG references_ = 1;
};

// A counted reference that releases itself; enough for the layer's own objects.
template <typename T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference, such as the one from new, without AddRef; Share adds one instead.
    explicit Ref(T* adopted) : object_(adopted) {}
    static Ref Share(T* object) {
        if (object != nullptr) object->AddRef();
        return Ref(object);
    }
    ~Ref() {
        if (object_ != nullptr) object_->Release();
    }
    Ref(const Ref& other) : object_(other.object_) {
        if (object_ != nullptr) object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    // Takes its argument by value and swaps, so the old object is released when other ends, and
    // self-assignment is harmless.
    Ref& operator=(Ref other) {
        std::swap(object_, other.object_);
        return *this;
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // The caller then owns the reference and must release it.
    T* detach() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

}  // namespace pmb
