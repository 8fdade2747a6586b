// The base of every object of the class library, components and their owners, the shift state of
// keyboard and mouse, and the event types. Portable: no <windows.h>.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A component belongs to its owner, which destroys it: the application owns its forms, a form the
// controls of its layout.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner) : owner_(AOwner)
    {
        if (owner_)
            owner_->components_.push_back(this);
    }
    ~TComponent() override
    {
        DestroyComponents();
        if (owner_)
            owner_->Remove(this);
    }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int Index) const { return components_.at(std::size_t(Index)); }
    // The owned component of that name, or null. Names compare exactly.
    TComponent* FindComponent(const std::string& AName) const
    {
        for (TComponent* c : components_)
            if (c->name_ == AName)
                return c;
        return nullptr;
    }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& Value) { name_ = Value; }

    // Destroys every owned component, the last created first.
    void DestroyComponents()
    {
        while (!components_.empty()) {
            TComponent* last = components_.back();
            components_.pop_back();
            last->owner_ = nullptr;
            delete last;
        }
    }

private:
    void Remove(TComponent* Component)
    {
        components_.erase(std::remove(components_.begin(), components_.end(), Component),
                          components_.end());
    }

    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::string name_;
};

// Which modifier keys and mouse buttons are held.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftStateItem> Items)
    {
        for (TShiftStateItem item : Items)
            *this << item;
    }
    bool Contains(TShiftStateItem Item) const { return (bits_ & Bit(Item)) != 0; }
    TShiftState& operator<<(TShiftStateItem Item)
    {
        bits_ |= Bit(Item);
        return *this;
    }
    bool operator==(const TShiftState& Other) const { return bits_ == Other.bits_; }
    bool operator!=(const TShiftState& Other) const { return bits_ != Other.bits_; }

private:
    static unsigned Bit(TShiftStateItem Item) { return 1u << unsigned(Item); }
    unsigned bits_ = 0;
};

// Events: a handler bound to its object. Sender is the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key is the virtual-key code (a Win32 WORD); a handler that sets it to 0 keeps the key from its
// default handling.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
