// Every member of the ten control wrappers is one dispatch call: its DISPID,
// its kind and its argument types, checked against a recording control for
// all ten, and against the real controls of the library (their members found
// by name, each call accepted).
#include "VelUtilities/CPelCheck.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelDEdit.h"
#include "VelUtilities/CPelFrame.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/CPelPush.h"
#include "VelUtilities/CPelRadio.h"
#include "VelUtilities/CPelScroll.h"
#include "VelUtilities/CPelTabs.h"
#include "VelUtilities/CPelText.h"

#include "PelControlsRegistered.h"
#include "WrapperRecordingControl.h"

#include "platform/com/ComError.h"
#include "platform/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::com::ComError;
using platform::com::Variant;
using namespace VelUtilities;

namespace {

// One member of a wrapper: a property is read and written back, a method
// called with sample arguments.
struct Member {
    // Used in failure messages and also looked up in the real control, so it must be spelled as
    // the control spells it. The name "AboutBox" has a second role: the test against the real
    // controls compares with it to prepare an answer for the dialog.
    std::string name;
    // Checked twice: against the id in the recorded calls, and against the id the real control
    // gives for the name.
    DISPID id;
    // Chooses the expected calls: true means a get followed by a put with the same id, false means
    // a single method call.
    bool property;
    // Types in the order of the C++ call, such as VT_BSTR then VT_I4 for AddItem("x", 7). For a
    // property this holds one type, that of the value written back; the get is expected to carry
    // no arguments.
    std::vector<VARTYPE> args;
    // Type of the sample value the recording control answers with. It is not compared with
    // anything; it gives the wrapper a reply it can convert to its return type. VT_EMPTY is for
    // methods that return nothing, and for a property it equals the single entry in args.
    VARTYPE result;
    // Read by the test against the real controls alone. The recording control takes a put on any
    // property, so there a read-only member is still expected to send both calls.
    bool readOnly;
    // Takes the base class so that members of different wrappers fit in one table. The function
    // casts down without a check, so it must be given a wrapper made by the same WrapperCase.
    std::function<void(CWndWrapperBase&)> call;
};

// A wrapper class in a form that a loop can handle: how to make one, and what to call on it.
struct WrapperCase {
    std::string name;
    // Returns a new wrapper with no control yet, so one test can attach a recorder to it and the
    // other can create the real control.
    std::function<std::unique_ptr<CWndWrapperBase>()> make;
    // Run in this order on one and the same wrapper, so with a real control each call meets the
    // state left by the rows before it. Keep that in mind when inserting or moving a row.
    std::vector<Member> members;
};

// Turns what a getter returns into what the matching setter takes. Most values go through
// unchanged by this template; the two overloads below win for pictures and fonts, because a
// non-template function is preferred when both match equally well. An overload for another type
// must stand above Prop, since one declared later in this unnamed namespace would not be found
// when Prop is instantiated.
template <class T>
const T& Pass(const T& value)
{
    // The reference may point to the getter's temporary. In Prop that temporary lives to the end
    // of the full expression, which includes the setter call, so do not split that expression and
    // keep the result of Pass.
    return value;
}
// The getter returns a holder object but the setter takes the dispatch pointer. The pointer is
// borrowed from the holder, which lives until the setter has returned. It can be null, as for a
// control without a picture, and null is then what is written back.
IDispatch* Pass(const CPicture& picture) { return picture.Object(); }
IDispatch* Pass(const COleFont& font) { return font.Object(); }

// Builds the row for a property. W is named by the caller, while the getter and setter types are
// deduced, so any pair fits as long as Pass turns the result of one into the argument of the
// other. The one type given fills both args and result: Prop<CPelCheck>("Caption", -518, VT_BSTR,
// ...) becomes name "Caption", id -518, property true, args {VT_BSTR}, result VT_BSTR, readOnly
// false.
template <class W, class G, class S>
Member Prop(const char* name, DISPID id, VARTYPE type, G get, S set, bool readOnly = false)
{
    // The values follow the order of the fields in Member, so a field added or moved there must be
    // matched here and in Method. The two member pointers are captured by value because the
    // function is called long after Prop has returned.
    return {name, id, true, {type}, type, readOnly, [get, set](CWndWrapperBase& base) {
                const auto& w = static_cast<const W&>(base);
                (w.*set)(Pass((w.*get)()));
            }};
}

// Builds the row for a method. The caller passes a lambda with sample arguments, and args must
// list the types of exactly those arguments: SetSel(SHORT(3), SHORT(3), true) goes with {VT_I2,
// VT_I2, VT_BOOL}. The SHORT casts there give the literals the type of the parameters.
template <class W, class F>
Member Method(const char* name, DISPID id, std::vector<VARTYPE> args, VARTYPE result, F call)
{
    // property and readOnly are both false here, so one call of kind DISPATCH_METHOD is expected
    // from the recorder, and the real control has to accept the call. What the method returns is
    // dropped; its conversion from the reply still runs.
    return {name,
            id,
            false,
            std::move(args),
            result,
            false,
            [call](CWndWrapperBase& base) { call(static_cast<const W&>(base)); }};
}

// Ties the class W to its rows. The name is for messages alone, so a wrong one would not fail a
// test but would point the reader to another class. Nothing checks that the rows were built for
// the same W, and a mismatch would make the cast in call undefined.
template <class W>
WrapperCase Case(const char* name, std::vector<Member> members)
{
    // W must be default constructible. The pointer converts to one of the base class, so the
    // wrapper is destroyed through the base; that works because widgets have a virtual destructor.
    return {name, [] { return std::make_unique<W>(); }, std::move(members)};
}

// The members as the wrappers' table gives them: long I4, short I2, BOOL,
// string BSTR, colours UI4 (OLE_COLOR), pictures and fonts DISPATCH; a
// VARIANT goes as it is (the date read is written back as a date).
const std::vector<WrapperCase>& Wrappers()
{
    // Built on the first call and shared by both tests. Negative ids are the standard ones of COM,
    // such as -518 for Caption and -552 for AboutBox; id 0 is the default member, listed with a
    // leading underscore beside the plain name. Do not copy ids between similar classes:
    // PictureUncheckDown is 9 and PictureUncheckUp 10 in CPelCheck, but the reverse in CPelRadio,
    // and TextXOffset comes before TextYOffset in CPelPush but after it in CPelText. The hWnd rows
    // are the ones marked read-only.
    static const std::vector<WrapperCase> cases = {
        Case<CPelCheck>(
            "CPelCheck",
            {
                Prop<CPelCheck>("Caption", -518, VT_BSTR, &CPelCheck::GetCaption, &CPelCheck::SetCaption),
                Prop<CPelCheck>("Enabled", -514, VT_BOOL, &CPelCheck::GetEnabled, &CPelCheck::SetEnabled),
                Prop<CPelCheck>("ForeColor", -513, VT_UI4, &CPelCheck::GetForeColor, &CPelCheck::SetForeColor),
                Prop<CPelCheck>("Font", -512, VT_DISPATCH, &CPelCheck::GetFont, &CPelCheck::SetFont),
                Prop<CPelCheck>("BackColor", -501, VT_UI4, &CPelCheck::GetBackColor, &CPelCheck::SetBackColor),
                Prop<CPelCheck>("TransparentColor", 1, VT_UI4, &CPelCheck::GetTransparentColor,
                                &CPelCheck::SetTransparentColor),
                Prop<CPelCheck>("PictureStyle", 2, VT_I4, &CPelCheck::GetPictureStyle, &CPelCheck::SetPictureStyle),
                Prop<CPelCheck>("Alignment", 3, VT_I4, &CPelCheck::GetAlignment, &CPelCheck::SetAlignment),
                Prop<CPelCheck>("ShowFocus", 4, VT_BOOL, &CPelCheck::GetShowFocus, &CPelCheck::SetShowFocus),
                Prop<CPelCheck>("Checked", 5, VT_BOOL, &CPelCheck::GetChecked, &CPelCheck::SetChecked),
                Prop<CPelCheck>("UseAmbientFont", 6, VT_BOOL, &CPelCheck::GetUseAmbientFont,
                                &CPelCheck::SetUseAmbientFont),
                Prop<CPelCheck>("PictureCheckUp", 7, VT_DISPATCH, &CPelCheck::GetPictureCheckUp,
                                &CPelCheck::SetPictureCheckUp),
                Prop<CPelCheck>("PictureCheckDown", 8, VT_DISPATCH, &CPelCheck::GetPictureCheckDown,
                                &CPelCheck::SetPictureCheckDown),
                Prop<CPelCheck>("PictureUncheckDown", 9, VT_DISPATCH, &CPelCheck::GetPictureUncheckDown,
                                &CPelCheck::SetPictureUncheckDown),
                Prop<CPelCheck>("PictureUncheckUp", 10, VT_DISPATCH, &CPelCheck::GetPictureUncheckUp,
                                &CPelCheck::SetPictureUncheckUp),
                Method<CPelCheck>("AboutBox", -552, {}, VT_EMPTY, [](const CPelCheck& w) { w.AboutBox(); }),
            }),
        Case<CPelCombo>(
            "CPelCombo",
            {
                Prop<CPelCombo>("hWnd", -515, VT_I4, &CPelCombo::GetHWnd, &CPelCombo::SetHWnd, true),
                Prop<CPelCombo>("Enabled", -514, VT_BOOL, &CPelCombo::GetEnabled, &CPelCombo::SetEnabled),
                Prop<CPelCombo>("ForeColor", -513, VT_UI4, &CPelCombo::GetForeColor, &CPelCombo::SetForeColor),
                Prop<CPelCombo>("Font", -512, VT_DISPATCH, &CPelCombo::GetFont, &CPelCombo::SetFont),
                Prop<CPelCombo>("BackColor", -501, VT_UI4, &CPelCombo::GetBackColor, &CPelCombo::SetBackColor),
                Prop<CPelCombo>("TransparentColor", 1, VT_UI4, &CPelCombo::GetTransparentColor,
                                &CPelCombo::SetTransparentColor),
                Prop<CPelCombo>("ButtonWidth", 2, VT_I2, &CPelCombo::GetButtonWidth, &CPelCombo::SetButtonWidth),
                Prop<CPelCombo>("BorderType", 3, VT_I4, &CPelCombo::GetBorderType, &CPelCombo::SetBorderType),
                Prop<CPelCombo>("BorderColor", 4, VT_UI4, &CPelCombo::GetBorderColor, &CPelCombo::SetBorderColor),
                Prop<CPelCombo>("ButtonBackColor", 5, VT_UI4, &CPelCombo::GetButtonBackColor,
                                &CPelCombo::SetButtonBackColor),
                Prop<CPelCombo>("ButtonForeColor", 6, VT_UI4, &CPelCombo::GetButtonForeColor,
                                &CPelCombo::SetButtonForeColor),
                Prop<CPelCombo>("ArrowSize", 7, VT_I4, &CPelCombo::GetArrowSize, &CPelCombo::SetArrowSize),
                Prop<CPelCombo>("Style", 8, VT_I4, &CPelCombo::GetStyle, &CPelCombo::SetStyle),
                Prop<CPelCombo>("ButtonPicture", 9, VT_DISPATCH, &CPelCombo::GetButtonPicture,
                                &CPelCombo::SetButtonPicture),
                Prop<CPelCombo>("UseAmbientFont", 10, VT_BOOL, &CPelCombo::GetUseAmbientFont,
                                &CPelCombo::SetUseAmbientFont),
                Prop<CPelCombo>("MaxListHeight", 11, VT_I2, &CPelCombo::GetMaxListHeight, &CPelCombo::SetMaxListHeight),
                Prop<CPelCombo>("IntegralHeight", 12, VT_BOOL, &CPelCombo::GetIntegralHeight,
                                &CPelCombo::SetIntegralHeight),
                Prop<CPelCombo>("Sorted", 13, VT_BOOL, &CPelCombo::GetSorted, &CPelCombo::SetSorted),
                Method<CPelCombo>("GetCount", 14, {}, VT_I4, [](const CPelCombo& w) { w.GetCount(); }),
                Method<CPelCombo>("Clear", 15, {}, VT_EMPTY, [](const CPelCombo& w) { w.Clear(); }),
                Method<CPelCombo>("AddItem", 16, {VT_BSTR, VT_I4}, VT_I4,
                                  [](const CPelCombo& w) { w.AddItem("x", 7); }),
                Method<CPelCombo>("RemoveItem", 17, {VT_I4}, VT_EMPTY, [](const CPelCombo& w) { w.RemoveItem(7); }),
                Method<CPelCombo>("GetItemData", 18, {VT_I4}, VT_I4, [](const CPelCombo& w) { w.GetItemData(7); }),
                Method<CPelCombo>("SetItemData", 19, {VT_I4, VT_I4}, VT_EMPTY,
                                  [](const CPelCombo& w) { w.SetItemData(7, 7); }),
                Method<CPelCombo>("GetSelectedIndex", 20, {}, VT_I4, [](const CPelCombo& w) { w.GetSelectedIndex(); }),
                Method<CPelCombo>("SelectItem", 21, {VT_I4}, VT_EMPTY, [](const CPelCombo& w) { w.SelectItem(7); }),
                Method<CPelCombo>("GetSelectedText", 22, {}, VT_BSTR, [](const CPelCombo& w) { w.GetSelectedText(); }),
                Method<CPelCombo>("AboutBox", -552, {}, VT_EMPTY, [](const CPelCombo& w) { w.AboutBox(); }),
            }),
        Case<CPelDEdit>(
            "CPelDEdit",
            {
                Prop<CPelDEdit>("hWnd", -515, VT_I4, &CPelDEdit::GetHWnd, &CPelDEdit::SetHWnd, true),
                Prop<CPelDEdit>("Enabled", -514, VT_BOOL, &CPelDEdit::GetEnabled, &CPelDEdit::SetEnabled),
                Prop<CPelDEdit>("Font", -512, VT_DISPATCH, &CPelDEdit::GetFont, &CPelDEdit::SetFont),
                Prop<CPelDEdit>("FormatType", 1, VT_I4, &CPelDEdit::GetFormatType, &CPelDEdit::SetFormatType),
                Prop<CPelDEdit>("Month", 2, VT_DATE, &CPelDEdit::GetMonth, &CPelDEdit::SetMonth),
                Prop<CPelDEdit>("Day", 3, VT_DATE, &CPelDEdit::GetDay, &CPelDEdit::SetDay),
                Prop<CPelDEdit>("Year", 4, VT_DATE, &CPelDEdit::GetYear, &CPelDEdit::SetYear),
                Prop<CPelDEdit>("Hour", 5, VT_DATE, &CPelDEdit::GetHour, &CPelDEdit::SetHour),
                Prop<CPelDEdit>("Minute", 6, VT_DATE, &CPelDEdit::GetMinute, &CPelDEdit::SetMinute),
                Prop<CPelDEdit>("Second", 7, VT_DATE, &CPelDEdit::GetSecond, &CPelDEdit::SetSecond),
                Prop<CPelDEdit>("UseAmbientFont", 9, VT_BOOL, &CPelDEdit::GetUseAmbientFont,
                                &CPelDEdit::SetUseAmbientFont),
                Prop<CPelDEdit>("DisabledBackColor", 10, VT_UI4, &CPelDEdit::GetDisabledBackColor,
                                &CPelDEdit::SetDisabledBackColor),
                Prop<CPelDEdit>("BorderColor", 11, VT_UI4, &CPelDEdit::GetBorderColor, &CPelDEdit::SetBorderColor),
                Prop<CPelDEdit>("DropBackColor", 12, VT_UI4, &CPelDEdit::GetDropBackColor,
                                &CPelDEdit::SetDropBackColor),
                Prop<CPelDEdit>("DropForeColor", 13, VT_UI4, &CPelDEdit::GetDropForeColor,
                                &CPelDEdit::SetDropForeColor),
                Prop<CPelDEdit>("SpinBackColor", 14, VT_UI4, &CPelDEdit::GetSpinBackColor,
                                &CPelDEdit::SetSpinBackColor),
                Prop<CPelDEdit>("SpinForeColor", 15, VT_UI4, &CPelDEdit::GetSpinForeColor,
                                &CPelDEdit::SetSpinForeColor),
                Prop<CPelDEdit>("TransparentColor", 16, VT_UI4, &CPelDEdit::GetTransparentColor,
                                &CPelDEdit::SetTransparentColor),
                Prop<CPelDEdit>("ForceFourDigitYears", 17, VT_BOOL, &CPelDEdit::GetForceFourDigitYears,
                                &CPelDEdit::SetForceFourDigitYears),
                Prop<CPelDEdit>("Value", 18, VT_DATE, &CPelDEdit::GetValue, &CPelDEdit::SetValue),
                Method<CPelDEdit>("IsValid", 8, {}, VT_I4, [](const CPelDEdit& w) { w.IsValid(); }),
                Method<CPelDEdit>("AboutBox", -552, {}, VT_EMPTY, [](const CPelDEdit& w) { w.AboutBox(); }),
            }),
        Case<CPelFrame>(
            "CPelFrame",
            {
                Prop<CPelFrame>("hWnd", -515, VT_I4, &CPelFrame::GetHWnd, &CPelFrame::SetHWnd, true),
                Prop<CPelFrame>("Enabled", -514, VT_BOOL, &CPelFrame::GetEnabled, &CPelFrame::SetEnabled),
                Prop<CPelFrame>("BackColor", -501, VT_UI4, &CPelFrame::GetBackColor, &CPelFrame::SetBackColor),
                Prop<CPelFrame>("_OuterBorder", 0, VT_I2, &CPelFrame::Get_OuterBorder, &CPelFrame::Set_OuterBorder),
                Prop<CPelFrame>("BorderColor", 1, VT_UI4, &CPelFrame::GetBorderColor, &CPelFrame::SetBorderColor),
                Prop<CPelFrame>("TransparentColor", 2, VT_UI4, &CPelFrame::GetTransparentColor,
                                &CPelFrame::SetTransparentColor),
                Prop<CPelFrame>("InnerBorder", 3, VT_I4, &CPelFrame::GetInnerBorder, &CPelFrame::SetInnerBorder),
                Prop<CPelFrame>("OuterBorder", 4, VT_I4, &CPelFrame::GetOuterBorder, &CPelFrame::SetOuterBorder),
                Prop<CPelFrame>("ShowTop", 5, VT_BOOL, &CPelFrame::GetShowTop, &CPelFrame::SetShowTop),
                Prop<CPelFrame>("ShowBottom", 6, VT_BOOL, &CPelFrame::GetShowBottom, &CPelFrame::SetShowBottom),
                Prop<CPelFrame>("ShowLeft", 7, VT_BOOL, &CPelFrame::GetShowLeft, &CPelFrame::SetShowLeft),
                Prop<CPelFrame>("ShowRight", 8, VT_BOOL, &CPelFrame::GetShowRight, &CPelFrame::SetShowRight),
                Prop<CPelFrame>("DistanceApart", 9, VT_I2, &CPelFrame::GetDistanceApart, &CPelFrame::SetDistanceApart),
                Prop<CPelFrame>("PicturePos", 10, VT_I4, &CPelFrame::GetPicturePos, &CPelFrame::SetPicturePos),
                Prop<CPelFrame>("PicXOffset", 11, VT_I2, &CPelFrame::GetPicXOffset, &CPelFrame::SetPicXOffset),
                Prop<CPelFrame>("PicYOffset", 12, VT_I2, &CPelFrame::GetPicYOffset, &CPelFrame::SetPicYOffset),
                Prop<CPelFrame>("Picture", 13, VT_DISPATCH, &CPelFrame::GetPicture, &CPelFrame::SetPicture),
                Method<CPelFrame>("AboutBox", -552, {}, VT_EMPTY, [](const CPelFrame& w) { w.AboutBox(); }),
            }),
        Case<CPelMEdit>(
            "CPelMEdit",
            {
                Prop<CPelMEdit>("hWnd", -515, VT_I4, &CPelMEdit::GetHWnd, &CPelMEdit::SetHWnd, true),
                Prop<CPelMEdit>("Enabled", -514, VT_BOOL, &CPelMEdit::GetEnabled, &CPelMEdit::SetEnabled),
                Prop<CPelMEdit>("ForeColor", -513, VT_UI4, &CPelMEdit::GetForeColor, &CPelMEdit::SetForeColor),
                Prop<CPelMEdit>("Font", -512, VT_DISPATCH, &CPelMEdit::GetFont, &CPelMEdit::SetFont),
                Prop<CPelMEdit>("BackColor", -501, VT_UI4, &CPelMEdit::GetBackColor, &CPelMEdit::SetBackColor),
                Prop<CPelMEdit>("_Text", 0, VT_BSTR, &CPelMEdit::Get_Text, &CPelMEdit::Set_Text),
                Prop<CPelMEdit>("DisabledBackColor", 1, VT_UI4, &CPelMEdit::GetDisabledBackColor,
                                &CPelMEdit::SetDisabledBackColor),
                Prop<CPelMEdit>("BorderColor", 2, VT_UI4, &CPelMEdit::GetBorderColor, &CPelMEdit::SetBorderColor),
                Prop<CPelMEdit>("DropBackColor", 3, VT_UI4, &CPelMEdit::GetDropBackColor, &CPelMEdit::SetDropBackColor),
                Prop<CPelMEdit>("DropForeColor", 4, VT_UI4, &CPelMEdit::GetDropForeColor, &CPelMEdit::SetDropForeColor),
                Prop<CPelMEdit>("SpinBackColor", 5, VT_UI4, &CPelMEdit::GetSpinBackColor, &CPelMEdit::SetSpinBackColor),
                Prop<CPelMEdit>("SpinForeColor", 6, VT_UI4, &CPelMEdit::GetSpinForeColor, &CPelMEdit::SetSpinForeColor),
                Prop<CPelMEdit>("TransparentColor", 7, VT_UI4, &CPelMEdit::GetTransparentColor,
                                &CPelMEdit::SetTransparentColor),
                Prop<CPelMEdit>("ArrowSize", 8, VT_I4, &CPelMEdit::GetArrowSize, &CPelMEdit::SetArrowSize),
                Prop<CPelMEdit>("BorderType", 9, VT_I4, &CPelMEdit::GetBorderType, &CPelMEdit::SetBorderType),
                Prop<CPelMEdit>("DropButton", 10, VT_BOOL, &CPelMEdit::GetDropButton, &CPelMEdit::SetDropButton),
                Prop<CPelMEdit>("DropWidth", 11, VT_I2, &CPelMEdit::GetDropWidth, &CPelMEdit::SetDropWidth),
                Prop<CPelMEdit>("SpinButton", 12, VT_BOOL, &CPelMEdit::GetSpinButton, &CPelMEdit::SetSpinButton),
                Prop<CPelMEdit>("SpinWidth", 13, VT_I2, &CPelMEdit::GetSpinWidth, &CPelMEdit::SetSpinWidth),
                Prop<CPelMEdit>("InitialDelay", 14, VT_I2, &CPelMEdit::GetInitialDelay, &CPelMEdit::SetInitialDelay),
                Prop<CPelMEdit>("RepeatRate", 15, VT_I2, &CPelMEdit::GetRepeatRate, &CPelMEdit::SetRepeatRate),
                Prop<CPelMEdit>("EditMask", 16, VT_BSTR, &CPelMEdit::GetEditMask, &CPelMEdit::SetEditMask),
                Prop<CPelMEdit>("Alignment", 17, VT_I4, &CPelMEdit::GetAlignment, &CPelMEdit::SetAlignment),
                Prop<CPelMEdit>("UseMaskChars", 18, VT_BOOL, &CPelMEdit::GetUseMaskChars, &CPelMEdit::SetUseMaskChars),
                Prop<CPelMEdit>("SelectOnFocus", 19, VT_BOOL, &CPelMEdit::GetSelectOnFocus,
                                &CPelMEdit::SetSelectOnFocus),
                Prop<CPelMEdit>("UseAmbientFont", 20, VT_BOOL, &CPelMEdit::GetUseAmbientFont,
                                &CPelMEdit::SetUseAmbientFont),
                Prop<CPelMEdit>("Text", 21, VT_BSTR, &CPelMEdit::GetText, &CPelMEdit::SetText),
                Prop<CPelMEdit>("DropPicture", 22, VT_DISPATCH, &CPelMEdit::GetDropPicture, &CPelMEdit::SetDropPicture),
                Prop<CPelMEdit>("RemoveLeadingSpaces", 23, VT_BOOL, &CPelMEdit::GetRemoveLeadingSpaces,
                                &CPelMEdit::SetRemoveLeadingSpaces),
                Prop<CPelMEdit>("RemoveTrailingSpaces", 24, VT_BOOL, &CPelMEdit::GetRemoveTrailingSpaces,
                                &CPelMEdit::SetRemoveTrailingSpaces),
                Prop<CPelMEdit>("CollapseMultipleSpaces", 25, VT_BOOL, &CPelMEdit::GetCollapseMultipleSpaces,
                                &CPelMEdit::SetCollapseMultipleSpaces),
                Prop<CPelMEdit>("DisableDirectEntry", 26, VT_BOOL, &CPelMEdit::GetDisableDirectEntry,
                                &CPelMEdit::SetDisableDirectEntry),
                Method<CPelMEdit>("CaretPosition", 28, {}, VT_I2, [](const CPelMEdit& w) { w.CaretPosition(); }),
                Method<CPelMEdit>("SelEnd", 29, {}, VT_I2, [](const CPelMEdit& w) { w.SelEnd(); }),
                Method<CPelMEdit>("SelStart", 30, {}, VT_I2, [](const CPelMEdit& w) { w.SelStart(); }),
                Method<CPelMEdit>("SetSel", 31, {VT_I2, VT_I2, VT_BOOL}, VT_EMPTY,
                                  [](const CPelMEdit& w) { w.SetSel(SHORT(3), SHORT(3), true); }),
                Method<CPelMEdit>("AboutBox", -552, {}, VT_EMPTY, [](const CPelMEdit& w) { w.AboutBox(); }),
            }),
        Case<CPelPush>(
            "CPelPush",
            {
                Prop<CPelPush>("Caption", -518, VT_BSTR, &CPelPush::GetCaption, &CPelPush::SetCaption),
                Prop<CPelPush>("hWnd", -515, VT_I4, &CPelPush::GetHWnd, &CPelPush::SetHWnd, true),
                Prop<CPelPush>("Enabled", -514, VT_BOOL, &CPelPush::GetEnabled, &CPelPush::SetEnabled),
                Prop<CPelPush>("ForeColor", -513, VT_UI4, &CPelPush::GetForeColor, &CPelPush::SetForeColor),
                Prop<CPelPush>("Font", -512, VT_DISPATCH, &CPelPush::GetFont, &CPelPush::SetFont),
                Prop<CPelPush>("BackColor", -501, VT_UI4, &CPelPush::GetBackColor, &CPelPush::SetBackColor),
                Prop<CPelPush>("_Caption", 0, VT_BSTR, &CPelPush::Get_Caption, &CPelPush::Set_Caption),
                Prop<CPelPush>("UseAmbientFont", 1, VT_BOOL, &CPelPush::GetUseAmbientFont,
                               &CPelPush::SetUseAmbientFont),
                Prop<CPelPush>("TransparentColor", 2, VT_UI4, &CPelPush::GetTransparentColor,
                               &CPelPush::SetTransparentColor),
                Prop<CPelPush>("PicPosition", 3, VT_I4, &CPelPush::GetPicPosition, &CPelPush::SetPicPosition),
                Prop<CPelPush>("RepeatRate", 4, VT_I2, &CPelPush::GetRepeatRate, &CPelPush::SetRepeatRate),
                Prop<CPelPush>("TextXOffset", 5, VT_I2, &CPelPush::GetTextXOffset, &CPelPush::SetTextXOffset),
                Prop<CPelPush>("TextYOffset", 6, VT_I2, &CPelPush::GetTextYOffset, &CPelPush::SetTextYOffset),
                Prop<CPelPush>("PicXOffset", 7, VT_I2, &CPelPush::GetPicXOffset, &CPelPush::SetPicXOffset),
                Prop<CPelPush>("PicYOffset", 8, VT_I2, &CPelPush::GetPicYOffset, &CPelPush::SetPicYOffset),
                Prop<CPelPush>("FocusBorder", 9, VT_BOOL, &CPelPush::GetFocusBorder, &CPelPush::SetFocusBorder),
                Prop<CPelPush>("PicOnly", 10, VT_BOOL, &CPelPush::GetPicOnly, &CPelPush::SetPicOnly),
                Prop<CPelPush>("MultiLine", 11, VT_BOOL, &CPelPush::GetMultiLine, &CPelPush::SetMultiLine),
                Prop<CPelPush>("TextPos", 12, VT_I4, &CPelPush::GetTextPos, &CPelPush::SetTextPos),
                Prop<CPelPush>("DrawFocus", 13, VT_BOOL, &CPelPush::GetDrawFocus, &CPelPush::SetDrawFocus),
                Prop<CPelPush>("Picture", 14, VT_DISPATCH, &CPelPush::GetPicture, &CPelPush::SetPicture),
                Prop<CPelPush>("PictureDown", 15, VT_DISPATCH, &CPelPush::GetPictureDown, &CPelPush::SetPictureDown),
                Prop<CPelPush>("MouseOverPicture", 16, VT_DISPATCH, &CPelPush::GetMouseOverPicture,
                               &CPelPush::SetMouseOverPicture),
                Prop<CPelPush>("ShowMouseOverPicture", 17, VT_BOOL, &CPelPush::GetShowMouseOverPicture,
                               &CPelPush::SetShowMouseOverPicture),
                Prop<CPelPush>("MouseOverColor", 18, VT_UI4, &CPelPush::GetMouseOverColor,
                               &CPelPush::SetMouseOverColor),
                Prop<CPelPush>("ShowMouseOverColor", 19, VT_BOOL, &CPelPush::GetShowMouseOverColor,
                               &CPelPush::SetShowMouseOverColor),
                Prop<CPelPush>("MouseOverPictureDown", 20, VT_DISPATCH, &CPelPush::GetMouseOverPictureDown,
                               &CPelPush::SetMouseOverPictureDown),
                Prop<CPelPush>("Palette", 21, VT_I4, &CPelPush::GetPalette, &CPelPush::SetPalette),
                Method<CPelPush>("AboutBox", -552, {}, VT_EMPTY, [](const CPelPush& w) { w.AboutBox(); }),
            }),
        Case<CPelRadio>(
            "CPelRadio",
            {
                Prop<CPelRadio>("Caption", -518, VT_BSTR, &CPelRadio::GetCaption, &CPelRadio::SetCaption),
                Prop<CPelRadio>("Enabled", -514, VT_BOOL, &CPelRadio::GetEnabled, &CPelRadio::SetEnabled),
                Prop<CPelRadio>("ForeColor", -513, VT_UI4, &CPelRadio::GetForeColor, &CPelRadio::SetForeColor),
                Prop<CPelRadio>("Font", -512, VT_DISPATCH, &CPelRadio::GetFont, &CPelRadio::SetFont),
                Prop<CPelRadio>("BackColor", -501, VT_UI4, &CPelRadio::GetBackColor, &CPelRadio::SetBackColor),
                Prop<CPelRadio>("TransparentColor", 1, VT_UI4, &CPelRadio::GetTransparentColor,
                                &CPelRadio::SetTransparentColor),
                Prop<CPelRadio>("PictureStyle", 2, VT_I4, &CPelRadio::GetPictureStyle, &CPelRadio::SetPictureStyle),
                Prop<CPelRadio>("Alignment", 3, VT_I4, &CPelRadio::GetAlignment, &CPelRadio::SetAlignment),
                Prop<CPelRadio>("ShowFocus", 4, VT_BOOL, &CPelRadio::GetShowFocus, &CPelRadio::SetShowFocus),
                Prop<CPelRadio>("Checked", 5, VT_BOOL, &CPelRadio::GetChecked, &CPelRadio::SetChecked),
                Prop<CPelRadio>("UseAmbientFont", 6, VT_BOOL, &CPelRadio::GetUseAmbientFont,
                                &CPelRadio::SetUseAmbientFont),
                Prop<CPelRadio>("PictureCheckUp", 7, VT_DISPATCH, &CPelRadio::GetPictureCheckUp,
                                &CPelRadio::SetPictureCheckUp),
                Prop<CPelRadio>("PictureCheckDown", 8, VT_DISPATCH, &CPelRadio::GetPictureCheckDown,
                                &CPelRadio::SetPictureCheckDown),
                Prop<CPelRadio>("PictureUncheckUp", 9, VT_DISPATCH, &CPelRadio::GetPictureUncheckUp,
                                &CPelRadio::SetPictureUncheckUp),
                Prop<CPelRadio>("PictureUncheckDown", 10, VT_DISPATCH, &CPelRadio::GetPictureUncheckDown,
                                &CPelRadio::SetPictureUncheckDown),
                Prop<CPelRadio>("GroupId", 11, VT_I2, &CPelRadio::GetGroupId, &CPelRadio::SetGroupId),
                Method<CPelRadio>("AboutBox", -552, {}, VT_EMPTY, [](const CPelRadio& w) { w.AboutBox(); }),
            }),
        Case<CPelScroll>(
            "CPelScroll",
            {
                Prop<CPelScroll>("hWnd", -515, VT_I4, &CPelScroll::GetHWnd, &CPelScroll::SetHWnd, true),
                Prop<CPelScroll>("Enabled", -514, VT_BOOL, &CPelScroll::GetEnabled, &CPelScroll::SetEnabled),
                Prop<CPelScroll>("ForeColor", -513, VT_UI4, &CPelScroll::GetForeColor, &CPelScroll::SetForeColor),
                Prop<CPelScroll>("BackColor", -501, VT_UI4, &CPelScroll::GetBackColor, &CPelScroll::SetBackColor),
                Prop<CPelScroll>("_ScrollPosition", 0, VT_I4, &CPelScroll::Get_ScrollPosition,
                                 &CPelScroll::Set_ScrollPosition),
                Prop<CPelScroll>("ScrollPosition", 1, VT_I4, &CPelScroll::GetScrollPosition,
                                 &CPelScroll::SetScrollPosition),
                Prop<CPelScroll>("BottomPosition", 2, VT_I4, &CPelScroll::GetBottomPosition,
                                 &CPelScroll::SetBottomPosition),
                Prop<CPelScroll>("TopPosition", 3, VT_I4, &CPelScroll::GetTopPosition, &CPelScroll::SetTopPosition),
                Prop<CPelScroll>("BorderColor", 4, VT_UI4, &CPelScroll::GetBorderColor, &CPelScroll::SetBorderColor),
                Prop<CPelScroll>("BorderType", 5, VT_I4, &CPelScroll::GetBorderType, &CPelScroll::SetBorderType),
                Prop<CPelScroll>("ScrollPageChange", 6, VT_I4, &CPelScroll::GetScrollPageChange,
                                 &CPelScroll::SetScrollPageChange),
                Prop<CPelScroll>("ScrollLineChange", 7, VT_I4, &CPelScroll::GetScrollLineChange,
                                 &CPelScroll::SetScrollLineChange),
                Prop<CPelScroll>("ScrollType", 8, VT_I4, &CPelScroll::GetScrollType, &CPelScroll::SetScrollType),
                Prop<CPelScroll>("ShaftColor", 9, VT_UI4, &CPelScroll::GetShaftColor, &CPelScroll::SetShaftColor),
                Prop<CPelScroll>("ButtonWidth", 10, VT_I2, &CPelScroll::GetButtonWidth, &CPelScroll::SetButtonWidth),
                Prop<CPelScroll>("TrackThumb", 11, VT_BOOL, &CPelScroll::GetTrackThumb, &CPelScroll::SetTrackThumb),
                Prop<CPelScroll>("Palette", 12, VT_I4, &CPelScroll::GetPalette, &CPelScroll::SetPalette),
                Method<CPelScroll>("AboutBox", -552, {}, VT_EMPTY, [](const CPelScroll& w) { w.AboutBox(); }),
            }),
        Case<CPelTabs>(
            "CPelTabs",
            {
                Prop<CPelTabs>("hWnd", -515, VT_I4, &CPelTabs::GetHWnd, &CPelTabs::SetHWnd, true),
                Prop<CPelTabs>("Enabled", -514, VT_BOOL, &CPelTabs::GetEnabled, &CPelTabs::SetEnabled),
                Prop<CPelTabs>("ForeColor", -513, VT_UI4, &CPelTabs::GetForeColor, &CPelTabs::SetForeColor),
                Prop<CPelTabs>("Font", -512, VT_DISPATCH, &CPelTabs::GetFont, &CPelTabs::SetFont),
                Prop<CPelTabs>("BackColor", -501, VT_UI4, &CPelTabs::GetBackColor, &CPelTabs::SetBackColor),
                Prop<CPelTabs>("_SelectedTab", 0, VT_I2, &CPelTabs::Get_SelectedTab, &CPelTabs::Set_SelectedTab),
                Prop<CPelTabs>("UseAmbientFont", 1, VT_BOOL, &CPelTabs::GetUseAmbientFont,
                               &CPelTabs::SetUseAmbientFont),
                Prop<CPelTabs>("NumTabs", 2, VT_I2, &CPelTabs::GetNumTabs, &CPelTabs::SetNumTabs),
                Prop<CPelTabs>("SelectedTab", 3, VT_I2, &CPelTabs::GetSelectedTab, &CPelTabs::SetSelectedTab),
                Prop<CPelTabs>("NonTabBackColor", 4, VT_UI4, &CPelTabs::GetNonTabBackColor,
                               &CPelTabs::SetNonTabBackColor),
                Prop<CPelTabs>("TabHeight", 5, VT_I2, &CPelTabs::GetTabHeight, &CPelTabs::SetTabHeight),
                Prop<CPelTabs>("BoldSelectedTab", 6, VT_BOOL, &CPelTabs::GetBoldSelectedTab,
                               &CPelTabs::SetBoldSelectedTab),
                Prop<CPelTabs>("ShowFocus", 7, VT_BOOL, &CPelTabs::GetShowFocus, &CPelTabs::SetShowFocus),
                Prop<CPelTabs>("TransparentNonTabArea", 8, VT_BOOL, &CPelTabs::GetTransparentNonTabArea,
                               &CPelTabs::SetTransparentNonTabArea),
                Method<CPelTabs>("SetTabText", 9, {VT_I2, VT_BSTR}, VT_EMPTY,
                                 [](const CPelTabs& w) { w.SetTabText(SHORT(3), "x"); }),
                Method<CPelTabs>("AboutBox", -552, {}, VT_EMPTY, [](const CPelTabs& w) { w.AboutBox(); }),
            }),
        Case<CPelText>(
            "CPelText",
            {
                Prop<CPelText>("Caption", -518, VT_BSTR, &CPelText::GetCaption, &CPelText::SetCaption),
                Prop<CPelText>("hWnd", -515, VT_I4, &CPelText::GetHWnd, &CPelText::SetHWnd, true),
                Prop<CPelText>("Enabled", -514, VT_BOOL, &CPelText::GetEnabled, &CPelText::SetEnabled),
                Prop<CPelText>("ForeColor", -513, VT_UI4, &CPelText::GetForeColor, &CPelText::SetForeColor),
                Prop<CPelText>("Font", -512, VT_DISPATCH, &CPelText::GetFont, &CPelText::SetFont),
                Prop<CPelText>("BackColor", -501, VT_UI4, &CPelText::GetBackColor, &CPelText::SetBackColor),
                Prop<CPelText>("_Caption", 0, VT_BSTR, &CPelText::Get_Caption, &CPelText::Set_Caption),
                Prop<CPelText>("BorderType", 1, VT_I4, &CPelText::GetBorderType, &CPelText::SetBorderType),
                Prop<CPelText>("TextPosition", 2, VT_I4, &CPelText::GetTextPosition, &CPelText::SetTextPosition),
                Prop<CPelText>("PicPosition", 3, VT_I4, &CPelText::GetPicPosition, &CPelText::SetPicPosition),
                Prop<CPelText>("SingleLine", 4, VT_BOOL, &CPelText::GetSingleLine, &CPelText::SetSingleLine),
                Prop<CPelText>("BorderColor", 5, VT_UI4, &CPelText::GetBorderColor, &CPelText::SetBorderColor),
                Prop<CPelText>("TextYOffset", 6, VT_I2, &CPelText::GetTextYOffset, &CPelText::SetTextYOffset),
                Prop<CPelText>("TextXOffset", 7, VT_I2, &CPelText::GetTextXOffset, &CPelText::SetTextXOffset),
                Prop<CPelText>("PicXOffset", 8, VT_I2, &CPelText::GetPicXOffset, &CPelText::SetPicXOffset),
                Prop<CPelText>("PicYOffset", 9, VT_I2, &CPelText::GetPicYOffset, &CPelText::SetPicYOffset),
                Prop<CPelText>("TransparentColor", 10, VT_UI4, &CPelText::GetTransparentColor,
                               &CPelText::SetTransparentColor),
                Prop<CPelText>("UseAmbientFont", 11, VT_BOOL, &CPelText::GetUseAmbientFont,
                               &CPelText::SetUseAmbientFont),
                Prop<CPelText>("Picture", 12, VT_DISPATCH, &CPelText::GetPicture, &CPelText::SetPicture),
                Prop<CPelText>("BoldAmbient", 13, VT_BOOL, &CPelText::GetBoldAmbient, &CPelText::SetBoldAmbient),
                Prop<CPelText>("ResizeAmbient", 14, VT_BOOL, &CPelText::GetResizeAmbient, &CPelText::SetResizeAmbient),
                Prop<CPelText>("AmbientSize", 15, VT_I2, &CPelText::GetAmbientSize, &CPelText::SetAmbientSize),
                Prop<CPelText>("ItalicizeAmbient", 16, VT_BOOL, &CPelText::GetItalicizeAmbient,
                               &CPelText::SetItalicizeAmbient),
                Prop<CPelText>("UnderlineAmbient", 17, VT_BOOL, &CPelText::GetUnderlineAmbient,
                               &CPelText::SetUnderlineAmbient),
                Method<CPelText>("AboutBox", -552, {}, VT_EMPTY, [](const CPelText& w) { w.AboutBox(); }),
            }),
    };
    // The table is static, so the reference stays valid until the program ends and the callers can
    // loop over it without a copy.
    return cases;
}

// Gives for example "CPelCombo::AddItem". Each test runs through the whole table in one body, so
// without this trace a failure would not tell which row it came from.
std::string Where(const WrapperCase& w, const Member& m) { return w.name + "::" + m.name; }

// The DISPID the control gives the name, or DISPID_UNKNOWN.
DISPID IdOf(const CWndWrapperBase& wrapper, const std::string& name)
{
    // A name the control does not know arrives as an exception. Turning it into a value lets the
    // caller's comparison fail for that one row and go on with the next, where an escaping
    // exception would end the test.
    try {
        // The lookup asks the control behind the wrapper, so the answer does not depend on the ids
        // written into the wrapper class.
        return wrapper.Driver().IdOf(name);
    } catch (const ComError&) {
        // DISPID_UNKNOWN is -1, an id that no row of the table has, so this result cannot match by
        // accident. A ComError with any other code ends up here too.
        return DISPID_UNKNOWN;
    }
}

// Adds nothing to its base; it gives these tests a suite name of their own. The second test
// creates controls by class and so depends on the registration, while the first attaches a
// recorder it made itself.
class WrapperMembers : public PelControlsRegistered {};

// Looks at what the wrappers send. No real control takes part, so a mistake in an id, a kind or an
// argument type shows here even where a real control would have put up with it.
TEST_F(WrapperMembers, EachMemberIsOneCallWithItsDispatchIdKindAndTypes)
{
    for (const WrapperCase& w : Wrappers()) {
        // Declared before the wrapper so that it is destroyed after it. In the other order the
        // host would delete its child, and the unique_ptr would then delete it a second time.
        QWidget host;
        std::unique_ptr<CWndWrapperBase> wrapper = w.make();
        // Attach is given a control and nothing else, so the parent that Create would have
        // received is set by hand.
        wrapper->setParent(&host);
        auto control = WrapperRecordingControl::Make();
        // Fatal, because without a control each member below would throw and bury the real cause
        // under many failures.
        ASSERT_EQ(wrapper->Attach(static_cast<IDispatch*>(control.Get())), S_OK);
        for (const Member& m : w.members) {
            SCOPED_TRACE(Where(w, m));
            // The recorder adds to one list. Without clearing it, the calls of the previous row,
            // and any made while attaching, would be counted for this one: a second property would
            // show four calls instead of two.
            control->calls.clear();
            // Set before the call and anew for each row, since a getter converts the reply to its
            // own return type: a string for Caption, a number for BorderType. The sample left from
            // the previous row could be of the wrong type.
            control->reply = WrapperRecordingControl::Sample(m.result);
            // A throw ends the test here, so the comparison below is not made on a list of calls
            // that stopped halfway.
            ASSERT_NO_THROW(m.call(*wrapper));
            using Call = WrapperRecordingControl::Call;
            // Caption of CPelCheck gives two calls, {-518, DISPATCH_PROPERTYGET, {}} and {-518,
            // DISPATCH_PROPERTYPUT, {VT_BSTR}}. AddItem of CPelCombo gives one, {16,
            // DISPATCH_METHOD, {VT_BSTR, VT_I4}}. The get comes first because its result is the
            // argument of the put.
            const std::vector<Call> expected =
                m.property ? std::vector<Call>{{m.id, DISPATCH_PROPERTYGET, {}}, {m.id, DISPATCH_PROPERTYPUT, m.args}}
                           : std::vector<Call>{{m.id, DISPATCH_METHOD, m.args}};
            // Compares the lists as a whole, so an additional call, a missing one or a different
            // order fails as much as a wrong id does. A mismatch does not stop the loop, so one
            // run reports all the rows that differ in this way.
            EXPECT_EQ(control->calls, expected);
        }
    }
}

// The counterpart of the test above: that one fixes what the wrappers send, this one shows that
// the real controls know the same names under the same ids and accept those types.
TEST_F(WrapperMembers, TheLibrarysControlsAnswerEachMemberByNameAndTakeItsTypes)
{
    // Shared, because the modal runner gets one handle and the test keeps another, to push answers
    // during the loop and to read the counts after the runner has been taken out.
    auto answers = std::make_shared<platform::ui::ModalAnswers>();
    // Must come before the first AboutBox call. With the answers installed the dialog is ended by
    // the test; otherwise it would wait for a user.
    platform::ui::SetModalRunner(answers);
    for (const WrapperCase& w : Wrappers()) {
        QWidget host;
        // Larger than the 120 by 24 rectangle given to the control, so the control fits inside its
        // parent.
        host.resize(200, 100);
        std::unique_ptr<CWndWrapperBase> wrapper = w.make();
        // Fatal, as no row can be checked without the control. The class name is part of the
        // message because the trace with the row's name is set up later, inside the inner loop.
        ASSERT_TRUE(wrapper->Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 120, 24}, &host, 1001)) << w.name;
        // The rows share one control, so state carries over. For CPelCombo, Clear empties the list
        // and AddItem puts in a single entry at index 0; RemoveItem(7), GetItemData(7),
        // SetItemData(7, 7) and SelectItem(7) then use an index past the end, and the control has
        // to take them without an error.
        for (const Member& m : w.members) {
            SCOPED_TRACE(Where(w, m));
            // Independent of the call below: a wrapper could send the right id while the control
            // lists the name under another one, or not at all, in which case IdOf returns
            // DISPID_UNKNOWN.
            EXPECT_EQ(IdOf(*wrapper, m.name), m.id);
            // The answer has to be waiting before the call, since a modal dialog does not return
            // until it is ended. One is pushed for each wrapper, as each list has a single
            // AboutBox row, so an answer left over can be noticed at the end.
            if (m.name == "AboutBox") answers->Push(platform::ui::ModalAnswers::EndWith(1));
            // Methods and writable properties. For a property the value written is the one just
            // read from the same control, so the test needs no knowledge of which values are
            // legal, such as the range of an alignment or a border type.
            if (!m.readOnly) {
                EXPECT_NO_THROW(m.call(*wrapper));
                continue;
            }
            try {
                // Runs the getter and then the setter. The read is expected to work, and the write
                // to be refused with an exception.
                m.call(*wrapper);
                // Reached when the put went through without an error. The failure is not fatal, so
                // the remaining rows are still checked.
                ADD_FAILURE() << "a read-only property was written";
            } catch (const ComError& e) {
                // The code matters, not just the exception: DISP_E_MEMBERNOTFOUND is how a
                // dispatch interface refuses a put on a property that has none. A type mismatch,
                // for instance, would also throw, but would mean that the wrapper had sent the
                // wrong type.
                EXPECT_EQ(e.Code(), DISP_E_MEMBERNOTFOUND);
            }
        }
    }
    // The runner is set for the whole process, so it is taken out again to keep it from answering
    // dialogs of later tests. The counts below can still be read through the test's own handle.
    platform::ui::SetModalRunner(nullptr);
    // Zero means that each pushed answer was used, so each AboutBox call did open its dialog. A
    // call that returned without showing anything would leave its answer waiting.
    EXPECT_EQ(answers->Waiting(), 0u);
    // Zero means that no dialog came up without an answer ready for it, as would happen if a
    // member other than AboutBox opened one.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
