#pragma once
// What an element tells its owner (a control or a composite element); every
// notice does nothing unless the owner overrides it.
class CPelElement;

class CPelElementListener {
public:
    virtual ~CPelElementListener() = default;
    // An edit element's text changed.
    virtual void OnElementChanged(CPelElement*) {}
    // A button element was clicked (or repeated a step).
    virtual void OnElementClicked(CPelElement*) {}
    // A scroll element moved to `position`.
    virtual void OnElementScrolled(CPelElement*, long /*position*/) {}
    // A spin element's upper (true) or lower button was pressed.
    virtual void OnElementSpun(CPelElement*, bool /*up*/) {}
};
