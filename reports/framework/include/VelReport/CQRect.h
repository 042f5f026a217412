#pragma once
// A rectangle of four values in the caller's units: left, top, right, bottom
// (a chart set keeps its charts' places as fractions of its client area).
template <class T>
struct CQRect {
    T left{};
    T top{};
    T right{};
    T bottom{};
};
