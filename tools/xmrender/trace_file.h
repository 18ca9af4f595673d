#pragma once
// The per-tick trace as tab-separated text: a header line naming the columns, then one line per
// channel per tick (docs/trace.md describes the columns).

#include <ostream>

#include "music/tick_trace.h"

namespace vorlane {

class TraceWriter : public TickObserver {
public:
    // Writes the header line to out at once; out must outlive the writer.
    explicit TraceWriter(std::ostream& out);
    void OnChannelTick(const ChannelTickTrace& trace) override;

private:
    std::ostream& out_;
};

}  // namespace vorlane
