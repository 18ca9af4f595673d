/*
 * Pairs each misuse with a name, a text that the stderr line must contain, and a prepare function.
 * Given the test's own folder, prepare writes any files the case needs into it and returns the
 * arguments together with the output path that is checked afterwards. The misuse helpers build one
 * small module with the XM writer, write byte vectors to files, keep only a module's first bytes
 * and assemble the arguments. Prepare has to run before xmrender is called, because the files it
 * writes must already exist.
 */
#pragma once
// Every misuse of xmrender, each of which must end it with status 1 after one line on stderr that
// starts "xmrender: ", nothing on stdout and no output file: one list for the test that calls
// RunXmrender in its own process and the one that runs the program.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/xmwriter/xm_writer.h"

namespace vorlane::test {

// What a misuse runs with, made in a folder of the test's own.
struct MisuseRun {
    // The input comes first and the output second, followed by any options; several cases edit
    // args[1] by that position.
    std::vector<std::string> args;
    // Must not exist afterwards; an output that is a folder must be left empty.
    std::filesystem::path output;
};

struct XmrenderMisuse {
    const char* name;
    // This only has to appear somewhere in the line, so it can be a short phrase or the whole
    // message.
    const char* expected;  // part of the one line on stderr
    MisuseRun (*prepare)(const std::filesystem::path& folder);
};

// Lets googtest print a failing case by its name instead of dumping the struct's bytes.
inline void PrintTo(const XmrenderMisuse& misuse, std::ostream* out) { *out << misuse.name; }

namespace misuse {

inline std::filesystem::path Write(const std::filesystem::path& folder, const char* name,
                                   const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = folder / name;
    // The unnamed stream is destroyed at the end of this statement, which closes and flushes the
    // file before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A module with something to play. Misuses that need a readable input start from it, so each case
// fails only for the one reason it tests.
inline std::vector<std::uint8_t> Module() {
    XmModule module = XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(400, 30)));
    // Puts a note with instrument 1 on the first row of the first channel. Without it the module
    // would have no note to sound.
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    return WriteXm(module);
}

// The module's first `kept` bytes.
inline std::vector<std::uint8_t> Cut(std::size_t kept) {
    const std::vector<std::uint8_t> whole = Module();
    // The caller must keep kept no larger than the module's size. For example, Cut(10) keeps only
    // the first 10 bytes.
    return {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept)};
}

inline MisuseRun Input(const std::filesystem::path& folder, const std::filesystem::path& input) {
    // Both the argument and the checked path are folder/out.wav. A case that moves the output must
    // change args[1] and run.output together.
    return {{input.string(), (folder / "out.wav").string()}, folder / "out.wav"};
}

// A good module and output file, then the options.
inline MisuseRun Options(const std::filesystem::path& folder, std::vector<std::string> options) {
    MisuseRun run = Input(folder, Write(folder, "good.xm", Module()));
    // Options are placed after the two positional arguments, so a good input and output are always
    // present.
    run.args.insert(run.args.end(), options.begin(), options.end());
    return run;
}

}  // namespace misuse

namespace fs = std::filesystem;

// Each entry becomes one parameterised test case named after its first field. Each prepare writes
// only inside the folder it is given.
inline const XmrenderMisuse xmrenderMisuses[] = {
    {"missing_file", "no such file", [](const fs::path& f) { return misuse::Input(f, f / "absent.xm"); }},
    {"directory", "is a directory", [](const fs::path& f) { return misuse::Input(f, f); }},
    {"device", "is not a regular file",  // broke: /dev/zero was read without end
     [](const fs::path& f) { return misuse::Input(f, "/dev/zero"); }},
    {"empty_file", "is empty", [](const fs::path& f) { return misuse::Input(f, misuse::Write(f, "empty.xm", {})); }},
    {"signature_only", "is truncated",
     [](const fs::path& f) { return misuse::Input(f, misuse::Write(f, "short.xm", misuse::Cut(10))); }},
    {"header_cut", "refused: the file ends inside the module header",
     [](const fs::path& f) { return misuse::Input(f, misuse::Write(f, "cut.xm", misuse::Cut(100))); }},
    {"wrong_signature", "is not an XM module",
     [](const fs::path& f) {
         std::vector<std::uint8_t> renamed = misuse::Module();
         // Overwrites one byte inside the signature and leaves the rest of the module as written,
         // so only the signature check can refuse the file.
         renamed[9] = 'm';  // "Extended module: "
         return misuse::Input(f, misuse::Write(f, "renamed.xm", renamed));
     }},
    {"text", "is not an XM module",
     [](const fs::path& f) {
         return misuse::Input(f, misuse::Write(f, "text.xm", std::vector<std::uint8_t>(500, 'a')));
     }},
    {"nothing_to_play", "has nothing to play",
     [](const fs::path& f) {
         XmModule module = XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(400, 30)));
         // Clearing the only instrument's samples leaves a well-formed file with no sound to
         // render.
         module.instruments[0].samples.clear();
         return misuse::Input(f, misuse::Write(f, "silent.xm", WriteXm(module)));
     }},
    {"nothing_to_play_as_defined", "has nothing to play",
     [](const fs::path& f) {
         XmModule module = XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(400, 30)));
         module.instruments[0].samples.clear();
         MisuseRun run = misuse::Input(f, misuse::Write(f, "silent.xm", WriteXm(module)));
         // The same silent module must also be refused in the as-defined mode.
         run.args.push_back("--as-defined");
         return run;
     }},
    {"unwritable_output", "cannot write",
     [](const fs::path& f) {
         MisuseRun run = misuse::Input(f, misuse::Write(f, "good.xm", misuse::Module()));
         // The parent folder does not exist, so the output cannot be created. run.output follows
         // the new path so that the check for no file looks in the right place.
         run.output = f / "absent" / "out.wav";
         run.args[1] = run.output.string();
         return run;
     }},
    {"output_is_a_folder", "cannot write",
     [](const fs::path& f) {
         MisuseRun run = misuse::Input(f, misuse::Write(f, "good.xm", misuse::Module()));
         run.output = f / "out_folder";
         // The folder is created first so that the output cannot be opened as a file. The test
         // then expects this folder to still be empty.
         fs::create_directory(run.output);
         run.args[1] = run.output.string();
         return run;
     }},
    {"no_output", "expected an input module and an output file",
     [](const fs::path& f) {
         MisuseRun run = misuse::Input(f, misuse::Write(f, "good.xm", misuse::Module()));
         // Removes the output argument and keeps only the input. out.wav must still not appear.
         run.args.pop_back();
         return run;
     }},
    {"unwritable_trace", "cannot write",
     [](const fs::path& f) { return misuse::Options(f, {"--trace", (f / "absent" / "trace.tsv").string()}); }},
    {"trace_without_file", "--trace needs a value", [](const fs::path& f) { return misuse::Options(f, {"--trace"}); }},
    {"unknown_option", "unknown option '--loud'", [](const fs::path& f) { return misuse::Options(f, {"--loud"}); }},
    {"missing_value", "--rate needs a value", [](const fs::path& f) { return misuse::Options(f, {"--rate"}); }},
    {"seconds_not_a_number", "--seconds needs a number",
     [](const fs::path& f) { return misuse::Options(f, {"--seconds", "abc"}); }},
    {"seconds_zero", "--seconds needs a number", [](const fs::path& f) { return misuse::Options(f, {"--seconds", "0"}); }},
    {"seconds_negative", "--seconds needs a number",
     [](const fs::path& f) { return misuse::Options(f, {"--seconds", "-1"}); }},
    {"seconds_over_an_hour", "--seconds needs a number above 0 and at most 3600, not '3601'",
     [](const fs::path& f) { return misuse::Options(f, {"--seconds", "3601"}); }},
    {"seconds_infinite", "--seconds needs a number",
     [](const fs::path& f) { return misuse::Options(f, {"--seconds", "inf"}); }},
    {"seconds_not_a_value", "--seconds needs a number",
     [](const fs::path& f) { return misuse::Options(f, {"--seconds", "nan"}); }},
    {"rate_too_low", "--rate needs a whole number from 1000 to 192000",
     [](const fs::path& f) { return misuse::Options(f, {"--rate", "5"}); }},
    {"rate_above_192000", "--rate needs a whole number from 1000 to 192000, not '192001'",
     [](const fs::path& f) { return misuse::Options(f, {"--rate", "192001"}); }},
};

}  // namespace vorlane::test
