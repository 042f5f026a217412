/*
 * Turns driver calls and replies into wire messages and back, and sorts the call shapes by what
 * they need. The wire carries no field names, so each Read must take the fields in the order and
 * width its Write put them; a change to one side needs the same change in the other.
 */
#include "DriverCall.h"

#include "HelperWire.h"

namespace velcom32 {

bool ReadsRecords(CallShape shape)
{
    switch (shape) {
    case CallShape::SizedRecordsOut:
    case CallShape::SizedCountedOut:
    case CallShape::ProfileRecordsOut:
    case CallShape::CountRecordsOut:
    case CallShape::HistoryOut:
    case CallShape::MeasurementsOut:
        return true;
    // A new shape that returns records has to be added above, or it counts as one that does not.
    default:
        return false;
    }
}

bool TakesWindow(CallShape shape)
{
    return shape == CallShape::HistoryOut || shape == CallShape::MeasurementsOut ||
           shape == CallShape::MeasurementsIn;
}

void DriverCall::Write(WireWriter& out) const
{
    out.U8(static_cast<std::uint8_t>(shape));
    out.Text(function);
    out.I16(item);
    out.I16(count);
    out.I16(days);
    out.I16(mealFactor);
    out.I32(flags);
    // Sizes above 32767 travel as negative numbers and Read casts them back: 40000 goes out as
    // -25536 and returns as 40000.
    out.I16(static_cast<std::int16_t>(recordSize));
    out.U8(window ? 1 : 0);
    out.Text(text);
    out.Text(records);
}

DriverCall DriverCall::Read(WireReader& in)
{
    DriverCall call;
    call.shape = static_cast<CallShape>(in.U8());
    call.function = in.Text();
    call.item = in.I16();
    call.count = in.I16();
    call.days = in.I16();
    call.mealFactor = in.I16();
    call.flags = in.I32();
    call.recordSize = static_cast<std::uint16_t>(in.I16());
    call.window = in.U8() != 0;
    call.text = in.Text();
    call.records = in.Text();
    return call;
}

void DriverReply::Write(WireWriter& out) const
{
    out.I16(status);
    out.I32(result);
    out.I16(count);
    out.I16(days);
    out.Text(text);
    out.Text(records);
}

DriverReply DriverReply::Read(WireReader& in)
{
    DriverReply reply;
    reply.status = in.I16();
    reply.result = in.I32();
    reply.count = in.I16();
    reply.days = in.I16();
    reply.text = in.Text();
    reply.records = in.Text();
    return reply;
}

} // namespace velcom32
