/*
 * Holds the numbers by which containers, scripts and the registry find the controls, so they form
 * a contract with everything already built or saved against them. The GUIDs name the library, the
 * classes, the interfaces and the property pages; the DISPIDs name the members inside one
 * interface. Controls use both: a control passes its event interface id to its base class, lists
 * its pages by CLSID and builds its dispatch table from the constants of its namespace. A number
 * may repeat between namespaces, so a constant has meaning only together with its interface.
 */
#pragma once
// The control library's identifiers: the type library, each control's class,
// dispatch and event interfaces, the property pages, and the DISPIDs of the
// controls' members (one namespace per dispatch interface).
#include "platform/com/Guid.h"

namespace PelControlsLib {

using platform::com::MakeGuid;

// The constants are inline, so the sources that include this header share one object for each
// instead of having a copy apiece.
inline constexpr GUID LIBID_PelControlsLib = MakeGuid("{1D18E493-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr unsigned short kLibraryMajor = 1;
// Together with kLibraryMajor this makes version 1.12. The frame control's PersistVersion spells
// out the same pair by itself, so a new version has to be entered there too.
inline constexpr unsigned short kLibraryMinor = 12;

// A container stores a control's CLSID in its documents and creates the control from it later; a
// changed value leaves those documents pointing at a class that is no longer registered.
inline constexpr CLSID CLSID_PelCheck = MakeGuid("{1D18E496-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelCombo = MakeGuid("{1D18E49A-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelDEdit = MakeGuid("{1D18E4C2-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelFrame = MakeGuid("{1D18E4A2-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelMEdit = MakeGuid("{1D18E4A6-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelPush = MakeGuid("{1D18E4AA-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelRadio = MakeGuid("{1D18E4AE-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelScroll = MakeGuid("{1D18E4BE-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelTabs = MakeGuid("{1D18E4B2-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelText = MakeGuid("{1D18E4B6-6A22-11D4-A1FC-00E0291C5B71}");

// The first groups of the GUIDs run in fours for each control: dispatch interface, event
// interface, control class, first property page. For the frame these are 1D18E4A0, 1D18E4A1,
// 1D18E4A2 and 1D18E4A3. The run makes a mistaken pairing easy to spot, but nothing computes one
// id from another.
inline constexpr IID DIID__DPelCheck = MakeGuid("{1D18E494-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelCheckEvents = MakeGuid("{1D18E495-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelCombo = MakeGuid("{1D18E498-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelComboEvents = MakeGuid("{1D18E499-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelFrame = MakeGuid("{1D18E4A0-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelFrameEvents = MakeGuid("{1D18E4A1-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelMEdit = MakeGuid("{1D18E4A4-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelMEditEvents = MakeGuid("{1D18E4A5-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelPush = MakeGuid("{1D18E4A8-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelPushEvents = MakeGuid("{1D18E4A9-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelRadio = MakeGuid("{1D18E4AC-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelRadioEvents = MakeGuid("{1D18E4AD-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelTabs = MakeGuid("{1D18E4B0-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelTabsEvents = MakeGuid("{1D18E4B1-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelText = MakeGuid("{1D18E4B4-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelTextEvents = MakeGuid("{1D18E4B5-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelScroll = MakeGuid("{1D18E4BC-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelScrollEvents = MakeGuid("{1D18E4BD-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelDEdit = MakeGuid("{1D18E4C0-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr IID DIID__DPelDEditEvents = MakeGuid("{1D18E4C1-6A22-11D4-A1FC-00E0291C5B71}");

// Property pages are COM classes of their own. A control names its pages by these ids in
// PropertyPageClsids, and the container creates them from there, so a page needs its own
// registration besides that of its control.
inline constexpr CLSID CLSID_PelFramePropPage = MakeGuid("{1D18E4A3-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelTextPropPage = MakeGuid("{1D18E4B7-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelScrollPropPage = MakeGuid("{1D18E4BF-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelCheckPropPage = MakeGuid("{1D18E497-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelRadioPropPage = MakeGuid("{1D18E4AF-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelPushPropPage = MakeGuid("{1D18E4AB-6A22-11D4-A1FC-00E0291C5B71}");
// The second page for the push button. Its value stands outside the runs of four, which have room
// for just one page per control.
inline constexpr CLSID CLSID_PelPushPicsPropPage = MakeGuid("{36CA104B-6C08-4F1A-82F1-340F323EFE0D}");
inline constexpr CLSID CLSID_PelComboPropPage = MakeGuid("{1D18E49B-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelMEditPropPage = MakeGuid("{1D18E4A7-6A22-11D4-A1FC-00E0291C5B71}");
// Also a second page outside the run; the masked edit lists it directly after
// CLSID_PelMEditPropPage.
inline constexpr CLSID CLSID_PelMEditPropPageMore = MakeGuid("{6D52AC91-722E-11D4-A200-00E0291C5B71}");
inline constexpr CLSID CLSID_PelTabsPropPage = MakeGuid("{1D18E4B3-6A22-11D4-A1FC-00E0291C5B71}");
inline constexpr CLSID CLSID_PelDEditPropPage = MakeGuid("{1D18E4C3-6A22-11D4-A1FC-00E0291C5B71}");

// Stock members every control shares.
namespace PelStockDisp {
// Negative ids are the standard OLE ones, such as DISPID_BACKCOLOR at -501. Containers recognise
// these members by number and not by name, so the values cannot be chosen freely. Zero and the
// positive numbers are left to the controls' own members.
inline constexpr long BackColor = -501;
inline constexpr long Font = -512;
inline constexpr long ForeColor = -513;
inline constexpr long Enabled = -514;
inline constexpr long hWnd = -515;
inline constexpr long Text = -517;
inline constexpr long Caption = -518;
inline constexpr long AboutBox = -552;
// From here to -607 the ids are the standard events, which a control fires through its event
// interface, unlike the properties above.
inline constexpr long Click = -600;
inline constexpr long DblClick = -601;
inline constexpr long KeyDown = -602;
inline constexpr long KeyPress = -603;
inline constexpr long KeyUp = -604;
inline constexpr long MouseDown = -605;
inline constexpr long MouseMove = -606;
inline constexpr long MouseUp = -607;
} // namespace PelStockDisp

namespace PelFrameDisp {
// Id 0 is DISPID_VALUE, the default member that a script reaches by naming the object alone. The
// same property also has an id under its plain name, OuterBorder at 4.
inline constexpr long _OuterBorder = 0;
inline constexpr long BorderColor = 1;
inline constexpr long TransparentColor = 2;
inline constexpr long InnerBorder = 3;
inline constexpr long OuterBorder = 4;
inline constexpr long ShowTop = 5;
inline constexpr long ShowBottom = 6;
inline constexpr long ShowLeft = 7;
inline constexpr long ShowRight = 8;
inline constexpr long DistanceApart = 9;
inline constexpr long PicturePos = 10;
inline constexpr long PicXOffset = 11;
inline constexpr long PicYOffset = 12;
inline constexpr long Picture = 13;
} // namespace PelFrameDisp

namespace PelTextDisp {
// The default member again. The plain Caption has no entry in this namespace because it is a stock
// member, -518 in PelStockDisp.
inline constexpr long _Caption = 0;
inline constexpr long BorderType = 1;
inline constexpr long TextPosition = 2;
inline constexpr long PicPosition = 3;
inline constexpr long SingleLine = 4;
inline constexpr long BorderColor = 5;
inline constexpr long TextYOffset = 6;
inline constexpr long TextXOffset = 7;
inline constexpr long PicXOffset = 8;
inline constexpr long PicYOffset = 9;
inline constexpr long TransparentColor = 10;
inline constexpr long UseAmbientFont = 11;
inline constexpr long Picture = 12;
inline constexpr long BoldAmbient = 13;
inline constexpr long ResizeAmbient = 14;
inline constexpr long AmbientSize = 15;
inline constexpr long ItalicizeAmbient = 16;
inline constexpr long UnderlineAmbient = 17;
} // namespace PelTextDisp

namespace PelScrollDisp {
// The default member; the property under its plain name follows as 1.
inline constexpr long _ScrollPosition = 0;
inline constexpr long ScrollPosition = 1;
inline constexpr long BottomPosition = 2;
inline constexpr long TopPosition = 3;
inline constexpr long BorderColor = 4;
inline constexpr long BorderType = 5;
inline constexpr long ScrollPageChange = 6;
inline constexpr long ScrollLineChange = 7;
inline constexpr long ScrollType = 8;
inline constexpr long ShaftColor = 9;
inline constexpr long ButtonWidth = 10;
inline constexpr long TrackThumb = 11;
inline constexpr long Palette = 12;
// The event has the same number as the property ScrollPosition. They do not collide, because
// events are called on the event interface and properties on the dispatch interface.
inline constexpr long Scroll = 1; // event
} // namespace PelScrollDisp

// The check box's members; the radio button shares 1 to 8 and 10.
namespace PelCheckDisp {
// The numbering starts at 1: there is no entry for id 0 and so no default member here, unlike the
// frame or the text control.
inline constexpr long TransparentColor = 1;
inline constexpr long PictureStyle = 2;
inline constexpr long Alignment = 3;
inline constexpr long ShowFocus = 4;
inline constexpr long Checked = 5;
inline constexpr long UseAmbientFont = 6;
inline constexpr long PictureCheckUp = 7;
inline constexpr long PictureCheckDown = 8;
inline constexpr long PictureUncheckDown = 9;
inline constexpr long PictureUncheckUp = 10;
inline constexpr long BoldAmbient = 11;
inline constexpr long ChangeValue = 1; // event
} // namespace PelCheckDisp

namespace PelRadioDisp {
inline constexpr long TransparentColor = 1;
inline constexpr long PictureStyle = 2;
inline constexpr long Alignment = 3;
inline constexpr long ShowFocus = 4;
inline constexpr long Checked = 5;
inline constexpr long UseAmbientFont = 6;
inline constexpr long PictureCheckUp = 7;
inline constexpr long PictureCheckDown = 8;
inline constexpr long PictureUncheckUp = 9;
inline constexpr long PictureUncheckDown = 10;
// Take ids from the namespace of the control at hand even where two controls look alike: 11 is
// GroupId here but BoldAmbient for the check box.
inline constexpr long GroupId = 11;
inline constexpr long ChangeValue = 1; // event
} // namespace PelRadioDisp

namespace PelPushDisp {
inline constexpr long _Caption = 0;
inline constexpr long UseAmbientFont = 1;
inline constexpr long TransparentColor = 2;
inline constexpr long PicPosition = 3;
inline constexpr long RepeatRate = 4;
inline constexpr long TextXOffset = 5;
inline constexpr long TextYOffset = 6;
inline constexpr long PicXOffset = 7;
inline constexpr long PicYOffset = 8;
inline constexpr long FocusBorder = 9;
inline constexpr long PicOnly = 10;
inline constexpr long MultiLine = 11;
inline constexpr long TextPos = 12;
inline constexpr long DrawFocus = 13;
inline constexpr long Picture = 14;
inline constexpr long PictureDown = 15;
inline constexpr long MouseOverPicture = 16;
inline constexpr long ShowMouseOverPicture = 17;
inline constexpr long MouseOverColor = 18;
inline constexpr long ShowMouseOverColor = 19;
inline constexpr long MouseOverPictureDown = 20;
inline constexpr long Palette = 21;
} // namespace PelPushDisp

namespace PelComboDisp {
inline constexpr long TransparentColor = 1;
inline constexpr long ButtonWidth = 2;
inline constexpr long BorderType = 3;
inline constexpr long BorderColor = 4;
inline constexpr long ButtonBackColor = 5;
inline constexpr long ButtonForeColor = 6;
inline constexpr long ArrowSize = 7;
inline constexpr long Style = 8;
inline constexpr long ButtonPicture = 9;
inline constexpr long UseAmbientFont = 10;
inline constexpr long MaxListHeight = 11;
inline constexpr long IntegralHeight = 12;
inline constexpr long Sorted = 13;
// Methods continue the numbering of the properties, since both are called through the same
// interface and an id may stand for only one member of it.
inline constexpr long GetCount = 14;
inline constexpr long Clear = 15;
inline constexpr long AddItem = 16;
inline constexpr long RemoveItem = 17;
inline constexpr long GetItemData = 18;
inline constexpr long SetItemData = 19;
inline constexpr long GetSelectedIndex = 20;
inline constexpr long SelectItem = 21;
inline constexpr long GetSelectedText = 22;
inline constexpr long SelChange = 1; // event
} // namespace PelComboDisp

namespace PelMEditDisp {
// The default member. The masked edit binds it to the same GetText and SetText as text at 21, so
// both ids reach one value.
inline constexpr long _Text = 0;
inline constexpr long DisabledBackColor = 1;
inline constexpr long BorderColor = 2;
inline constexpr long DropBackColor = 3;
inline constexpr long DropForeColor = 4;
inline constexpr long SpinBackColor = 5;
inline constexpr long SpinForeColor = 6;
inline constexpr long TransparentColor = 7;
inline constexpr long ArrowSize = 8;
inline constexpr long BorderType = 9;
inline constexpr long DropButton = 10;
inline constexpr long DropWidth = 11;
inline constexpr long SpinButton = 12;
inline constexpr long SpinWidth = 13;
inline constexpr long InitialDelay = 14;
inline constexpr long RepeatRate = 15;
inline constexpr long EditMask = 16;
inline constexpr long Alignment = 17;
inline constexpr long UseMaskChars = 18;
inline constexpr long SelectOnFocus = 19;
inline constexpr long UseAmbientFont = 20;
// In lower case, and so distinct from the stock Text at -517. A change of the text is announced
// under the stock id, not under this one, so a listener has to watch -517.
inline constexpr long text = 21;
inline constexpr long DropPicture = 22;
inline constexpr long RemoveLeadingSpaces = 23;
inline constexpr long RemoveTrailingSpaces = 24;
inline constexpr long CollapseMultipleSpaces = 25;
inline constexpr long DisableDirectEntry = 26;
inline constexpr long SelectOnSetText = 27;
inline constexpr long CaretPosition = 28;
inline constexpr long SelEnd = 29;
inline constexpr long SelStart = 30;
inline constexpr long SetSel = 31;
// Numbers of the event interface, which start again at 1 although DisabledBackColor, BorderColor
// and DropBackColor hold 1 to 3 on the dispatch interface.
inline constexpr long ClickDrop = 1; // events
inline constexpr long ClickSpin = 2;
inline constexpr long Change = 3;
} // namespace PelMEditDisp

namespace PelTabsDisp {
inline constexpr long _SelectedTab = 0;
inline constexpr long UseAmbientFont = 1;
inline constexpr long NumTabs = 2;
inline constexpr long SelectedTab = 3;
inline constexpr long NonTabBackColor = 4;
inline constexpr long TabHeight = 5;
inline constexpr long BoldSelectedTab = 6;
inline constexpr long ShowFocus = 7;
inline constexpr long TransparentNonTabArea = 8;
inline constexpr long SetTabText = 9;
inline constexpr long TabChanged = 1; // event
} // namespace PelTabsDisp

namespace PelDEditDisp {
// The default member, with the plain Value far below at 18. New members take the next unused
// number, whatever their place in the list, because existing ids must not move.
inline constexpr long _Value = 0;
inline constexpr long FormatType = 1;
inline constexpr long Month = 2;
inline constexpr long Day = 3;
inline constexpr long Year = 4;
inline constexpr long Hour = 5;
inline constexpr long Minute = 6;
inline constexpr long Second = 7;
inline constexpr long IsValid = 8;
inline constexpr long UseAmbientFont = 9;
inline constexpr long DisabledBackColor = 10;
inline constexpr long BorderColor = 11;
inline constexpr long DropBackColor = 12;
inline constexpr long DropForeColor = 13;
inline constexpr long SpinBackColor = 14;
inline constexpr long SpinForeColor = 15;
inline constexpr long TransparentColor = 16;
inline constexpr long ForceFourDigitYears = 17;
inline constexpr long Value = 18;
inline constexpr long Text = -517;   // the stock text, whose changes the control notifies
// The standard DISPID_REFRESH, negative like the stock ids although it is listed with this
// control's own members.
inline constexpr long Refresh = -550;
} // namespace PelDEditDisp

} // namespace PelControlsLib
