#pragma once
// Gives a variable a value for a scope and puts the previous one back: the
// pages and their dialogs mark what they are doing (setting up, changing
// their own controls, reloading) while the notifications this sets off come
// back to them.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& variable, T value) : variable_(variable), previous_(variable) { variable_ = value; }
    ~ScopedValue() { variable_ = previous_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T previous_;
};
