/*
 * Lets a test see what a wrapper really sends and decide what it gets back. The test sets reply or
 * failWith, hands the control from Make to a wrapper, and afterwards compares calls with the Call
 * values it expects. Invoke logs before it looks at failWith, so failed calls are logged too.
 * Sample supplies typed replies. Nothing here empties calls, so a control that is used again keeps
 * its earlier entries.
 */
#pragma once
// A control that records each dispatch call the wrappers make (DISPID, kind,
// argument types in their natural order) and answers with a value the test
// chose, or fails with a code the test chose. It stands in for every control
// of the library, those not built yet as well.
#include "platform/com/ComObject.h"
#include "platform/com/Guid.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/COleControl.h"

#include <ostream>
#include <vector>

class WrapperRecordingControl : public platform::ui::COleControl {
public:
    struct Call {
        DISPID id;
        WORD kind;
        std::vector<VARTYPE> args;
        friend bool operator==(const Call&, const Call&) = default;
        friend void PrintTo(const Call& c, std::ostream* os)
        {
            *os << "{" << c.id << ", kind " << c.kind << ", args";
            for (VARTYPE vt : c.args) *os << " " << vt;
            *os << "}";
        }
    };

    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return ControlInterfaceMap<WrapperRecordingControl>();
    }
    static platform::com::ComPtr<platform::com::ComObject<WrapperRecordingControl>> Make()
    {
        platform::com::ComObject<WrapperRecordingControl>* raw = nullptr;
        platform::com::ComObject<WrapperRecordingControl>::Create(&raw);
        platform::com::ComPtr<platform::com::ComObject<WrapperRecordingControl>> made;
        made.Attach(raw);
        return made;
    }
    // A value of `type` as a control would answer it (a picture for DISPATCH).
    static platform::com::Variant Sample(VARTYPE type)
    {
        using platform::com::Variant;
        switch (type) {
        case VT_I2: return Variant(SHORT(3));
        case VT_I4: return Variant(LONG(7));
        // The top bit is set on purpose: read as a signed LONG this would be -2147483640, so a
        // lost unsigned type shows.
        case VT_UI4: return platform::com::VarType<ULONG>::To(0x80000008u);
        case VT_BOOL: return Variant(true);
        case VT_BSTR: return Variant("x");
        case VT_DATE: {
            // A DATE is a double, so only the tag has to change; 36892.5 is noon on 1 January
            // 2001.
            Variant date(36892.5);
            date.vt = VT_DATE;
            return date;
        }
        case VT_DISPATCH: {
            PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(platform::ole::PICTYPE_NONE), nullptr, nullptr};
            IDispatch* picture = nullptr;
            OleCreatePictureIndirect(&desc, IidOf<IPictureDisp>(), TRUE, reinterpret_cast<void**>(&picture));
            Variant value(static_cast<IUnknown*>(picture));
            value.vt = VT_DISPATCH;
            // Gives back the reference from the creation, so the variant must hold one of its own
            // to stay valid.
            picture->Release();
            return value;
        }
        default: return Variant();
        }
    }

    WrapperRecordingControl() : COleControl(kEvents) {}
    static constexpr IID kEvents = platform::com::MakeGuid("{6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}");

    std::vector<Call> calls;
    platform::com::Variant reply;
    // Only failure codes take effect: with S_FALSE here Invoke would still copy the reply and
    // return S_OK.
    HRESULT failWith = S_OK;

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        Call call{id, flags, {}};
        // DISPPARAMS holds its arguments last first, so the loop runs backwards: for (VT_I4,
        // VT_BSTR) it reads rgvarg[1], then rgvarg[0]. Null params record an empty list.
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) call.args.push_back(params->rgvarg[i - 1].vt);
        calls.push_back(call);
        if (FAILED(failWith)) return failWith;
        // The cast makes Variant's own assignment run instead of a bitwise copy of the VARIANT.
        if (result) static_cast<platform::com::Variant&>(*result) = reply;
        return S_OK;
    }

    const platform::com::DispatchTable& DispatchMap() const override
    {
        // Static because a reference to it is returned.
        static const platform::com::DispatchTable none;
        return none;
    }
    void* DispatchSelf() override { return this; }

protected:
    void OnDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) override {}
};
