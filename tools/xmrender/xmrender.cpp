/*
 * Runs the command in stages, each returning an optional Failure whose message RunXmrender prints.
 * Parse fills a Request, ReadInput checks the file and reads it whole, and Load turns it into a
 * Song. Then either the module facts are printed, or Render writes the WAV and the optional trace.
 * Once Render has opened its outputs, any failure removes them, so a failed run leaves no partial
 * file.
 */
#include "tools/xmrender/xmrender.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"
#include "platform/wav_writer.h"
#include "tools/module_info/module_info.h"
#include "tools/xmrender/offline_render.h"
#include "tools/xmrender/trace_file.h"

namespace vorlane {
namespace {

constexpr std::string_view usage =
    "usage: xmrender IN.xm OUT.wav [--seconds S] [--rate HZ] [--as-defined] [--trace FILE.tsv]\n"
    "       xmrender --info IN.xm [--rate HZ] [--as-defined]\n"
    "Renders an XM module to a 16-bit stereo WAV file with vorlane's own player, as a tracker plays it.\n"
    "  --seconds S     render S seconds (up to 3600); without it, render until the song first\n"
    "                  comes back to a row it has played, at most 20 minutes\n"
    "  --rate HZ       frames per second, 1000 to 192000 (default 44000)\n"
    "  --as-defined    read and play the module as the intro's own engine does\n"
    "  --trace FILE    also write what the player did on every tick of every channel, as\n"
    "                  tab-separated text (see docs/trace.md)\n"
    "  --info          print the module's title, tracker, channels, patterns, instruments, song\n"
    "                  length and duration instead of rendering\n";

constexpr std::int32_t defaultRate = 44000;
constexpr double maxSeconds = 3600.0;
// Also serves as the frame limit in Render, as this many seconds times the rate.
constexpr std::int64_t loopCapSeconds = 20 * 60;
constexpr std::string_view signature = "Extended Module: ";

// The parsed command line. An empty seconds means render until the song comes back; an empty trace
// means no trace file.
struct Request {
    std::string input;
    std::string output;
    std::optional<double> seconds;
    std::int32_t rate = defaultRate;
    PlayMode mode = PlayMode::Tracker;
    bool info = false;
    std::optional<std::string> trace;
};

// Any failure: the one line that explains it.
struct Failure {
    std::string message;
};

// Accepts a value only when from_chars consumes the whole text. '44k', ' 44000' and a value out of
// range for T all give nullopt.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Options may appear anywhere; every other argument is a file name, taken in order, and a lone '-'
// counts as a file.
std::optional<Failure> Parse(std::span<const std::string_view> args, Request& request) {
    std::vector<std::string_view> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--as-defined") {
            request.mode = PlayMode::AsDefined;
        } else if (arg == "--info") {
            request.info = true;
        } else if (arg == "--seconds" || arg == "--rate" || arg == "--trace") {
            if (i + 1 == args.size()) {
                return Failure{std::string(arg) + " needs a value"};
            }
            // The next argument is taken as the value whatever it looks like: '--trace --info'
            // names a trace file '--info'.
            const std::string_view value = args[++i];
            if (arg == "--trace") {
                request.trace = std::string(value);
            } else if (arg == "--seconds") {
                const auto seconds = ParseNumber<double>(value);
                // !(x > 0.0) rejects NaN as well as zero and negatives; a plain x <= 0.0 would let
                // NaN through.
                if (!seconds || !(*seconds > 0.0) || *seconds > maxSeconds) {
                    return Failure{"--seconds needs a number above 0 and at most 3600, not '" +
                                   std::string(value) + "'"};
                }
                request.seconds = seconds;
            } else {
                const auto rate = ParseNumber<std::int32_t>(value);
                if (!rate || *rate < minMixRate || *rate > maxMixRate) {
                    return Failure{"--rate needs a whole number from 1000 to 192000, not '" +
                                   std::string(value) + "'"};
                }
                request.rate = *rate;
            }
        } else if (arg.size() > 1 && arg.front() == '-') {
            return Failure{"unknown option '" + std::string(arg) + "' (see --help)"};
        } else {
            files.push_back(arg);
        }
    }
    if (request.info) {
        // --info takes exactly one file and leaves output empty.
        if (files.size() != 1) {
            return Failure{"--info expects one input module (see --help)"};
        }
        request.input = files[0];
        return std::nullopt;
    }
    if (files.size() != 2) {
        return Failure{"expected an input module and an output file (see --help)"};
    }
    request.input = files[0];
    request.output = files[1];
    return std::nullopt;
}

// The whole input file, or why it cannot serve as a module.
std::optional<Failure> ReadInput(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // With the error_code overload a failing status does not throw. Any failure of status, not
    // only a missing path, then ends in the 'no such file' message.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return Failure{"cannot read " + path + ": no such file"};
    }
    if (std::filesystem::is_directory(status)) {
        return Failure{path + " is a directory, not a module"};
    }
    // A device or a pipe may never end: only a file has a size to read up to.
    if (!std::filesystem::is_regular_file(status)) {
        return Failure{path + " is not a regular file"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Failure{"cannot read " + path + ": " + std::strerror(errno)};
    }
    // Reads to the end of the stream, byte for byte; istreambuf_iterator skips no whitespace.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        return Failure{"cannot read " + path};
    }
    if (bytes.empty()) {
        return Failure{path + " is empty"};
    }
    if (bytes.size() >= 0x7FFFFFFF) {
        return Failure{path + " is too large for a module"};
    }
    // Only the first min(size, 17) bytes are compared. A short file that begins the signature,
    // such as one holding just 'Extended', is reported as truncated rather than as not XM.
    const std::size_t compared = std::min(bytes.size(), signature.size());
    if (std::string_view(reinterpret_cast<const char*>(bytes.data()), compared) !=
        signature.substr(0, compared)) {
        return Failure{path + " is not an XM module"};
    }
    if (bytes.size() < signature.size()) {
        return Failure{path + " is truncated"};
    }
    return std::nullopt;
}

// The song in bytes, read as mode reads it, or why it cannot play: the loader refused it, or it
// holds no sample data. A file that ends early, or holds more than the song keeps, still plays;
// what it lacked and what was left out is said on err in one line.
std::optional<Failure> Load(const std::string& path, const std::vector<std::uint8_t>& bytes, PlayMode mode,
                            std::unique_ptr<Song>& song, std::ostream& err) {
    LoadResult loaded = LoadXm(bytes, LoadOptions{.trackerLayouts = mode == PlayMode::Tracker});
    if (loaded.song == nullptr) {
        return Failure{path + " was refused: " + LoadErrorText(loaded.error)};
    }
    if (!HasSampleData(*loaded.song)) {
        // The intro's reading misreads the layouts only trackers know (older versions, longer
        // pattern headers): say when the trackers' reading would find something to play.
        const LoadResult asTrackers = LoadXm(bytes, LoadOptions{.trackerLayouts = true});
        // In Tracker mode the second load is the same reading as the first, so it only leads to
        // the hint in AsDefined mode.
        if (mode == PlayMode::AsDefined && asTrackers.song && HasSampleData(*asTrackers.song)) {
            return Failure{path + " has nothing to play as the intro reads it; without --as-defined it is read as "
                                  "the trackers read it"};
        }
        return Failure{path + " has nothing to play: no instrument holds sample data"};
    }
    const std::string& missing = loaded.song->missingData;
    const std::string& leftOut = loaded.song->leftOut;
    if (!missing.empty() || !leftOut.empty()) {
        // The two notes are joined with '; ' only when both are present: 'x' and 'y' print 'x; y',
        // and either one alone prints by itself.
        err << "xmrender: " << path << ": " << missing << (missing.empty() || leftOut.empty() ? "" : "; ") << leftOut
            << "\n";
    }
    song = std::move(loaded.song);
    return std::nullopt;
}

// Removes what a failed render wrote.
void RemoveOutputs(const Request& request) {
    // remove returns false for a path that is not there, so removing an output that was never
    // created throws nothing.
    std::filesystem::remove(request.output);
    if (request.trace) {
        std::filesystem::remove(*request.trace);
    }
}

std::optional<Failure> Render(const Request& request, const Song& song, std::ostream& out) {
    platform::WavWriter wav;
    if (!wav.Open(request.output, request.rate)) {
        return Failure{"cannot write " + request.output + ": " + std::strerror(errno)};
    }
    std::ofstream traceFile;
    std::optional<TraceWriter> traceWriter;
    if (request.trace) {
        traceFile.open(*request.trace, std::ios::binary);
        if (!traceFile) {
            // Takes errno's text now, before Close and remove can change errno.
            const std::string reason = std::strerror(errno);
            wav.Close();
            // Open has already created the WAV, so it is removed to leave nothing behind.
            std::filesystem::remove(request.output);
            return Failure{"cannot write " + *request.trace + ": " + reason};
        }
        traceWriter.emplace(traceFile);
    }
    const bool untilLoopBack = !request.seconds.has_value();
    // Without --seconds the limit is the 20-minute cap, 1200*44000 = 52,800,000 frames at the
    // default rate. With --seconds, 2.5 s at 44000 Hz rounds to 110000 frames.
    const std::int64_t frames =
        untilLoopBack ? loopCapSeconds * request.rate
                      : std::llround(*request.seconds * static_cast<double>(request.rate));
    const RenderOutcome outcome = RenderSong(song, request.rate, frames, untilLoopBack, wav, request.mode,
                                             traceWriter ? &*traceWriter : nullptr);
    // Both files are closed before any check. The removals below then act on closed files, and a
    // failed close counts as a failed write.
    const bool closed = wav.Close();
    if (traceFile.is_open()) {
        traceFile.close();
    }
    // A non-finite mix is reported before write errors, with its frame counted from the song's
    // start.
    if (outcome.nonFiniteFrame >= 0) {
        RemoveOutputs(request);
        return Failure{"the mix of " + request.input + " went NaN or infinite at frame " +
                       std::to_string(outcome.nonFiniteFrame)};
    }
    if (!closed || outcome.failed) {
        RemoveOutputs(request);
        return Failure{"cannot write " + request.output};
    }
    // After close, the stream's state reflects any failed trace write or flush.
    if (request.trace && !traceFile) {
        RemoveOutputs(request);
        return Failure{"cannot write " + *request.trace};
    }
    // Prints the written frames over the rate as seconds: 110000 frames at 44000 Hz print 2.5 s.
    // The loop note appears only when --seconds was not given.
    out << "xmrender: " << request.output << ": " << outcome.frames << " frames at " << request.rate
        << " Hz (" << static_cast<double>(outcome.frames) / request.rate << " s)"
        << (untilLoopBack ? (outcome.loopedBack ? ", up to where the song comes back"
                                                : ", stopped at the 20-minute cap")
                          : "")
        << "\n";
    return std::nullopt;
}

// Stops at the first failing stage. --info still needs a successful Load, since the facts are read
// from the Song.
std::optional<Failure> Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    Request request;
    if (auto failure = Parse(args, request)) {
        return failure;
    }
    std::vector<std::uint8_t> bytes;
    if (auto failure = ReadInput(request.input, bytes)) {
        return failure;
    }
    std::unique_ptr<Song> song;
    if (auto failure = Load(request.input, bytes, request.mode, song, err)) {
        return failure;
    }
    if (request.info) {
        WriteModuleFacts(out, ReadModuleFacts(bytes, *song, request.rate, request.mode));
        return std::nullopt;
    }
    return Render(request, *song, out);
}

}  // namespace

int RunXmrender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    // --help or -h anywhere wins over every other argument, even one that would fail to parse.
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
    }
    // Every failure prints one 'xmrender: ' line and exits with 1.
    if (const auto failure = Run(args, out, err)) {
        err << "xmrender: " << failure->message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace vorlane
