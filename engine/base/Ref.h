#pragma once
// Reference counting. An object starts with one reference owned by whoever made it; `autorelease`
// hands that reference to the current pool, which the director drains after every frame.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return refCount_; }

  protected:
    Ref() = default;

  private:
    unsigned int refCount_ = 1;
};

class AutoreleasePool {
  public:
    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every object added so far; objects added while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// For `create` functions: hands the new object to the pool and returns it with its own type.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// For `create` functions whose init may fail: the object autoreleased when `initialised`, otherwise
// freed, and nullptr.
template <typename T>
T* autoreleasedIf(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    return autoreleased(object);
}

// Retains on assignment, releases on reset: for members that hold nodes across frames.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(const RefPtr& o) {
        if (o.p_) o.p_->retain();
        reset();
        p_ = o.p_;
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (p_) {
            T* old = p_;
            p_ = nullptr;
            old->release();
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

}  // namespace engine
