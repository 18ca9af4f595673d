/*
 * Implements TickObserver by writing one tab-separated line per channel tick, after a header line
 * that the constructor writes; the two must list their columns in the same order.
 */
#include "tools/xmrender/trace_file.h"

namespace vorlane {

namespace {

// Two upper-case hex digits, as trackers show cell bytes.
void WriteHexByte(std::ostream& out, std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    // The high nibble comes first: 0x3C writes '3' then 'C'.
    out << digits[value >> 4] << digits[value & 0x0F];
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& out) : out_(out) {
    out_ << "order\tpattern\trow\ttick\tchannel\tnote\tinstrument\tvolcol\teffect\tparameter\tperiod\tfrequency\t"
            "volume\tpanning\tvolenv\tpanenv\tfadeout\tposition\n";
}

void TraceWriter::OnChannelTick(const ChannelTickTrace& t) {
    out_ << t.order << '\t' << t.pattern << '\t' << t.row << '\t' << t.tick << '\t' << t.channel << '\t'
         << int{t.note} << '\t' << int{t.instrument} << '\t';
    WriteHexByte(out_, t.volumeColumn);
    out_ << '\t';
    WriteHexByte(out_, t.effect);
    out_ << '\t';
    WriteHexByte(out_, t.parameter);
    out_ << '\t' << t.period << '\t' << t.frequency << '\t' << t.volume << '\t' << t.panning << '\t'
         << t.volumeEnvelope << '\t' << t.panningEnvelope << '\t' << t.fadeout << '\t' << t.position << '\n';
}

}  // namespace vorlane
