// Writes the fuzz targets' seed inputs, small valid files made by our own writers:
// `fuzz_seeds DIR` fills DIR/xm_loader, DIR/bmp_image, DIR/text_pager, DIR/xm_effect_scan (the XM
// seeds again), DIR/wav_reader, DIR/kit_script and DIR/kit_image.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/kit_script.h"
#include "imaging/bmp_writer.h"
#include "imaging/png_writer.h"
#include "platform/wav_writer.h"
#include "tools/artgen/art_assets.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Creates the folder on every call, which does nothing if it already exists. The result is the
// stream's state after the write, so a failed open or a short write gives false. The callers chain
// these results with &&, so the first failure skips every later file in that set.
bool Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Values rise from -128 towards 127 by integer division. For length 64 the step is 4: i = 0 gives
// -128, i = 16 gives -64 and i = 63 gives 124. The length must be above 0.
std::vector<std::int8_t> Saw8(int length) {
    std::vector<std::int8_t> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) values[i] = static_cast<std::int8_t>(i * 256 / length - 128);
    return values;
}

// phase runs from 0 up to just under 120000. Its first half rises from -30000 to 30000 and its
// second half falls back. For length 48: i = 12 gives 0, i = 24 gives 30000 and i = 36 gives 0
// again.
std::vector<std::int16_t> Triangle16(int length) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const int phase = i * 4 * 30000 / length;
        values[i] = static_cast<std::int16_t>(phase < 60000 ? phase - 30000 : 90000 - phase);
    }
    return values;
}

// The forward loop covers samples 16 up to 16 + 48 = 64, which is the end of the 64-value saw.
XmSample LoopedSaw() {
    XmSample sample = XmSample::Pcm8(Saw8(64));
    sample.loop = XmLoop::Forward;
    sample.loopStart = 16;
    sample.loopLength = 48;
    return sample;
}

XmEnvelope Envelope(std::vector<XmEnvelopePoint> points, std::uint8_t sustain, std::uint8_t loopStart,
                    std::uint8_t loopEnd, std::uint8_t type) {
    XmEnvelope envelope;
    envelope.points = std::move(points);
    envelope.sustain = sustain;
    envelope.loopStart = loopStart;
    envelope.loopEnd = loopEnd;
    envelope.type = type;
    return envelope;
}

// A 16-bit ping-pong sample with both envelopes (sustain and loop), instrument vibrato and fadeout.
XmInstrument EnvelopedPad() {
    // The ping-pong loop of 8 + 40 ends exactly at the sample's last value, 48.
    XmSample sample = XmSample::Pcm16(Triangle16(48));
    sample.loop = XmLoop::PingPong;
    sample.loopStart = 8;
    sample.loopLength = 40;
    sample.relativeNote = -12;
    sample.finetune = 20;
    XmInstrument instrument = XmInstrument::WithSample(sample);
    // The 8-bit saw becomes sample slot 1. The loop below routes notes from 48 upwards to it, so
    // one instrument plays two different samples.
    instrument.samples.push_back(XmSample::Pcm8(Saw8(32)));
    for (std::size_t note = 48; note < instrument.sampleMap.size(); ++note) instrument.sampleMap[note] = 1;
    // Five points, with sustain on point 2 and the loop running from point 1 to point 3. All three
    // flags are set, so the sustain and the loop are both exercised.
    instrument.volumeEnvelope = Envelope({{0, 0}, {4, 64}, {10, 40}, {20, 50}, {40, 0}}, 2, 1, 3,
                                         kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop);
    // This envelope names a sustain point but does not set kEnvelopeSustain, so only its loop from
    // point 0 to point 2 is flagged.
    instrument.panningEnvelope = Envelope({{0, 0}, {8, 64}, {16, 32}}, 1, 0, 2, kEnvelopeOn | kEnvelopeLoop);
    instrument.vibratoType = 1;
    instrument.vibratoSweep = 4;
    instrument.vibratoDepth = 8;
    instrument.vibratoRate = 16;
    instrument.fadeout = 512;
    return instrument;
}

XmModule OneSampleSong() {
    XmModule module = XmModule::OneSample(LoopedSaw(), 16);
    XmPattern& pattern = module.patterns[0];
    pattern.At(0, 0) = XmCell{49, 1, 0, 0, 0};
    pattern.At(4, 0) = XmCell{53, 0, 0x30, 0x04, 0x46};
    pattern.At(8, 0) = XmCell{kXmKeyOff, 0, 0, 0, 0};
    pattern.At(12, 0) = XmCell{61, 1, 0, 0x0A, 0x0F};
    return module;
}

// Every effect (and the extended ones) with a parameter, beside notes and volume-column bytes.
XmModule EveryEffectSong() {
    XmModule module;
    module.channelCount = 4;
    module.instruments = {XmInstrument::WithSample(LoopedSaw()), EnvelopedPad()};
    const std::vector<std::uint8_t> effects = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                               0x0C, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15, 0x19, 0x1B, 0x1D, 0x21};
    const std::vector<std::uint8_t> extended = {0x12, 0x22, 0x31, 0x42, 0x53, 0x60, 0x62, 0x71,
                                                0x8C, 0x93, 0xA2, 0xB2, 0xC3, 0xD2, 0xE1};
    const std::vector<std::uint8_t> volumes = {0x10, 0x40, 0x50, 0x63, 0x74, 0x82, 0x93,
                                               0xA4, 0xB5, 0xC8, 0xD3, 0xE3, 0xF4};
    // k = row * 4 + channel + p * 128. 128 is 32 rows times 4 channels, so k runs 0..255 with no
    // repeats across both patterns. As a result, the modulo picks below vary over the whole song.
    for (int p = 0; p < 2; ++p) {
        XmPattern& pattern = module.AddPattern(32);
        for (int row = 0; row < 32; ++row) {
            for (int channel = 0; channel < 4; ++channel) {
                XmCell& cell = pattern.At(row, channel);
                const int k = row * 4 + channel + p * 128;
                // Every fifth cell gets a note in 25..84, and every seventh names instrument 1 or
                // 2. For example, k = 35 gets note 60 and instrument 2.
                if (k % 5 == 0) cell.note = static_cast<std::uint8_t>(25 + k % 60);
                if (k % 7 == 0) cell.instrument = static_cast<std::uint8_t>(1 + k % 2);
                if (k % 3 == 0) cell.volume = volumes[k % volumes.size()];
                // Channel 3 always carries effect 0x0E, so every entry of extended appears as its
                // parameter. The other channels cycle through the effects list.
                if (channel == 3) {
                    cell.effect = 0x0E;
                    cell.parameter = extended[k % extended.size()];
                } else {
                    cell.effect = effects[k % effects.size()];
                    // The parameter repeats one nibble in both halves, from 0x11 (k % 14 == 0) up
                    // to 0xEE (k % 14 == 13).
                    cell.parameter = static_cast<std::uint8_t>(0x11 * (1 + k % 14));
                }
            }
        }
    }
    // The last rows of pattern 1 carry 0x0D and 0x0B, which the effects list above leaves out.
    // Keeping them out of the generated cells lets the order list still play through.
    module.patterns[1].At(30, 0) = XmCell{0, 0, 0, 0x0D, 0x04};
    module.patterns[1].At(31, 1) = XmCell{0, 0, 0, 0x0B, 0x01};
    // Pattern 0 is played twice. The restart position points at the second order entry, not at the
    // first.
    module.orders = {0, 1, 0};
    module.restartPosition = 1;
    return module;
}

// Amiga periods, unpacked cells, the fastest speed and tempo.
XmModule AmigaSong() {
    XmModule module = OneSampleSong();
    // Clearing flags is what leaves the song on Amiga periods. The cells added below reuse
    // OneSampleSong's layout, now written unpacked.
    module.flags = 0;
    module.defaultSpeed = 1;
    module.defaultBpm = 255;
    module.patterns[0].encoding = XmEncoding::Unpacked;
    module.patterns[0].At(2, 0) = XmCell{30, 1, 0, 0x01, 0x20};
    module.patterns[0].At(6, 0) = XmCell{90, 1, 0, 0x03, 0x08};
    return module;
}

// Cells naming an instrument the file lacks and orders naming patterns it does not store.
XmModule MissingPartsSong() {
    XmModule module;
    module.channelCount = 2;
    XmPattern& pattern = module.AddPattern(8);
    // Instrument 3 is named, but only the single empty instrument pushed below exists.
    pattern.At(0, 0) = XmCell{49, 3, 0, 0, 0};
    pattern.At(1, 1) = XmCell{49, 1, 0, 0x09, 0x80};
    // A pattern of 0 rows stored with no encoding. Together with order 3, this means two of the
    // three orders reach patterns with no rows stored.
    module.AddPattern(0).encoding = XmEncoding::None;
    module.orders = {0, 1, 3};
    module.instruments.push_back(XmInstrument{});
    return module;
}

// Every channel the player holds, and an instrument with every sample slot it allows.
XmModule WidestSong() {
    XmModule module;
    module.channelCount = 32;
    XmInstrument instrument;
    // Even slots get 8-bit saws and odd slots get 16-bit triangles, with lengths 8..39. The loop
    // kind cycles by slot % 3. The loop of 2 + 4 fits even the shortest sample, which has 8
    // values.
    for (int slot = 0; slot < 32; ++slot) {
        XmSample sample = slot % 2 == 0 ? XmSample::Pcm8(Saw8(8 + slot)) : XmSample::Pcm16(Triangle16(8 + slot));
        sample.loop = slot % 3 == 0 ? XmLoop::None : (slot % 3 == 1 ? XmLoop::Forward : XmLoop::PingPong);
        sample.loopStart = 2;
        sample.loopLength = 4;
        instrument.samples.push_back(sample);
    }
    for (std::size_t note = 0; note < instrument.sampleMap.size(); ++note) {
        instrument.sampleMap[note] = static_cast<std::uint8_t>(note % 32);
    }
    module.instruments.push_back(instrument);
    XmPattern& pattern = module.AddPattern(4);
    for (int channel = 0; channel < 32; ++channel) {
        // Each channel gets one note, 1 + channel * 3, giving 1..94. These are spread over the
        // four rows by channel % 4, so every channel sounds.
        pattern.At(channel % 4, channel) = XmCell{static_cast<std::uint8_t>(1 + channel * 3), 1, 0, 0, 0};
    }
    module.orders = {0};
    return module;
}

// The layouts only the trackers' reading knows: versions 1.03 and 1.02 (instrument and sample
// headers, then patterns, then sample data; 1.02 with one-byte row counts) and longer pattern headers.
XmModule OlderVersionSong(std::uint16_t version) {
    XmModule module = EveryEffectSong();
    module.version = version;
    // Only 1.02 gets the 8-byte pattern header. 1.03 keeps the writer's usual header and differs
    // only in the version field.
    if (version == 0x0102) {
        for (XmPattern& pattern : module.patterns) pattern.headerLength = 8;
    }
    return module;
}

XmModule LongPatternHeadersSong() {
    XmModule module = EveryEffectSong();
    for (XmPattern& pattern : module.patterns) {
        // The 4 padding bytes make up the difference between the 13 stated here and the format's
        // usual 9-byte pattern header.
        pattern.headerLength = 13;
        pattern.headerPadding = 4;
    }
    return module;
}

// More than the song keeps: channels past 32, rows past 256, samples past 32 an instrument.
XmModule BeyondTheModelSong() {
    XmModule module;
    // 34 channels and 36 samples are both past the 32 the comment above gives as the song's limit.
    module.channelCount = 34;
    XmInstrument instrument;
    for (int slot = 0; slot < 36; ++slot) {
        instrument.samples.push_back(XmSample::Pcm8(Saw8(4 + slot)));
    }
    for (std::size_t note = 0; note < instrument.sampleMap.size(); ++note) {
        instrument.sampleMap[note] = static_cast<std::uint8_t>(note % 36);
    }
    module.instruments.push_back(instrument);
    XmPattern& pattern = module.AddPattern(258);
    pattern.At(0, 0) = XmCell{49, 1, 0, 0, 0};
    // The notes at row 255 of channel 33 and row 257 of channel 31 lie past the 32-channel and
    // 256-row limits. They test that reading drops them rather than writing out of bounds.
    pattern.At(255, 33) = XmCell{90, 1, 0, 0, 0};
    pattern.At(257, 31) = XmCell{95, 1, 0, 0, 0};
    module.orders = {0};
    return module;
}

// A file that ends before its second instrument.
Bytes CutBeforeAnInstrument() {
    XmModule module = OneSampleSong();
    // The one-instrument file's length marks where the second instrument would begin in the
    // two-instrument file. The header there still counts two instruments, but the data ends at the
    // cut.
    const Bytes whole = WriteXm(module);
    module.instruments.push_back(XmInstrument::WithSample(LoopedSaw()));
    Bytes bytes = WriteXm(module);
    bytes.resize(whole.size());
    return bytes;
}

bool WriteXmSeeds(const fs::path& folder) {
    // The same XM seeds go to two targets, so this is called once for each folder.
    return Save(folder, "one_sample.xm", WriteXm(OneSampleSong())) &&
           Save(folder, "every_effect.xm", WriteXm(EveryEffectSong())) &&
           Save(folder, "amiga.xm", WriteXm(AmigaSong())) &&
           Save(folder, "missing_parts.xm", WriteXm(MissingPartsSong())) &&
           Save(folder, "widest.xm", WriteXm(WidestSong())) &&
           Save(folder, "version_1_03.xm", WriteXm(OlderVersionSong(0x0103))) &&
           Save(folder, "version_1_02.xm", WriteXm(OlderVersionSong(0x0102))) &&
           Save(folder, "long_pattern_headers.xm", WriteXm(LongPatternHeadersSong())) &&
           Save(folder, "beyond_the_model.xm", WriteXm(BeyondTheModelSong())) &&
           Save(folder, "cut_before_an_instrument.xm", CutBeforeAnInstrument());
}

std::vector<imaging::Rgb> Ramp(int count) {
    std::vector<imaging::Rgb> colours;
    for (int i = 0; i < count; ++i) {
        // Red rises and green falls with i. For blue, i * 37 wraps in the byte cast. For count 16
        // and i = 7, this gives 111, 144 and 3.
        colours.push_back({static_cast<std::uint8_t>(i * 255 / count), static_cast<std::uint8_t>(255 - i * 255 / count),
                           static_cast<std::uint8_t>(i * 37)});
    }
    return colours;
}

Bytes Indices(int count, int modulo) {
    Bytes indices(static_cast<std::size_t>(count));
    // Multiplying by 7, which shares no factor with 16 or 256, walks every index before repeating:
    // 0, 7, 14, 5, 12 and so on for modulo 16.
    for (int i = 0; i < count; ++i) indices[i] = static_cast<std::uint8_t>(i * 7 % modulo);
    return indices;
}

// A palettised file of 1, 4 or 8 bits with a colour table of `colours` entries.
Bytes PackedBmp(int width, int height, int bits, int colours) {
    imaging::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = static_cast<std::uint16_t>(bits);
    file.coloursUsed = static_cast<std::uint32_t>(colours);
    file.colourTable = Ramp(colours);
    // The pixel data is sized from the padded row stride times the absolute height. A negative
    // height, as in top_down_8, still gets rows.
    file.pixelData = Indices(static_cast<int>(imaging::BmpStride(width, bits)) * (height < 0 ? -height : height), 256);
    return imaging::EncodeBmp(file);
}

bool WriteBmpSeeds(const fs::path& folder) {
    const std::vector<imaging::Rgb> palette = Ramp(16);
    std::vector<imaging::Rgb> colours(12);
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = palette[i];
    imaging::BmpFile texture;  // a warp texture's header with only its first rows stored
    texture.width = 256;
    texture.height = 256;
    texture.colourTable = Ramp(256);
    // 512 bytes hold two rows of 256, against the 256 rows the header claims.
    texture.pixelData = Indices(512, 256);
    imaging::BmpFile wide;
    wide.width = 3;
    wide.height = 2;
    wide.bitCount = 32;
    // 3 pixels of 4 bytes make 12-byte rows, already a multiple of 4, so two rows take exactly 24
    // bytes.
    wide.pixelData = Indices(24, 256);
    // 63 indices taken modulo 16 fill 9 x 7 pixels, all within the 16-entry palette. The 12
    // colours cover 4 x 3 RGB pixels.
    return Save(folder, "indexed_8.bmp", imaging::EncodeIndexedBmp(9, 7, palette, Indices(63, 16))) &&
           Save(folder, "rgb_24.bmp", imaging::EncodeRgbBmp(4, 3, colours)) &&
           Save(folder, "top_down_8.bmp", PackedBmp(5, -4, 8, 0)) &&
           Save(folder, "mono_1.bmp", PackedBmp(13, 3, 1, 2)) && Save(folder, "nibbles_4.bmp", PackedBmp(7, 3, 4, 16)) &&
           Save(folder, "argb_32.bmp", imaging::EncodeBmp(wide)) &&
           Save(folder, "texture_cut.bmp", imaging::EncodeBmp(texture));
}

// The intro's geometry (11 x 11 cells, 16 x 6 of them, pen at 20, 20) before a script.
Bytes PagerInput(const std::string& script) {
    // Six geometry bytes come first, then the script bytes as they are, with no terminator added.
    Bytes input = {11, 11, 16, 6, 5, 5};
    input.insert(input.end(), script.begin(), script.end());
    return input;
}

bool WritePagerSeeds(const fs::path& folder) {
    const Bytes script = artgen::MakeScript();
    // Appending the script after an empty PagerInput gives the same bytes as passing the script
    // itself.
    Bytes intro = PagerInput("");
    intro.insert(intro.end(), script.begin(), script.end());
    // More characters than a page holds, on three long lines that mostly run off the surface.
    std::string crowded;
    // The printable characters ' '..'~' cycle in 95 steps. A newline at k = 699, 1399 and 2099
    // splits the text into three lines of 699 characters, and the file ends on the last of them.
    for (int k = 0; k < 2100; ++k) crowded += k % 700 == 699 ? '\n' : static_cast<char>(' ' + k % 95);
    return Save(folder, "intro_script", intro) && Save(folder, "full_page", PagerInput(crowded)) &&
           Save(folder, "controls", PagerInput("HI\r2\bK\nlow\r\x01\b\r")) &&
           Save(folder, "lines", PagerInput("one\ntwo\n\nthree ~\x7f\x80\xff\r9end"));
}

// The embedded script as text, a few texts each refused for another reason, and pager bytes.
bool WriteKitScriptSeeds(const fs::path& folder) {
    const Bytes script = artgen::MakeScript();
    std::string error;
    // If the embedded script has no text form, no kit_script seeds are written and the program
    // fails.
    const std::optional<std::string> text = WriteScriptText(script, error);
    if (!text) return false;
    const auto save = [&folder](const char* name, std::string_view content) {
        return Save(folder, name, Bytes(content.begin(), content.end()));
    };
    return save("intro_text", *text) && Save(folder, "intro_bytes", script) &&
           save("codes", "\xEF\xBB\xBFHI{pause 2}{page}K\r\n{{x}\n{pause 0}") &&
           save("refusals", "caf\xC3\xA9 {pause 10} {wait} {page\n\t\r") &&
           save("full_page", std::string(2000, 'W') + "\nX{page}Y");
}

// A 16-bit file of width x height pixels: 5-5-5 without masks, or 5-6-5 with them.
Bytes SixteenBitBmp(int width, int height, bool masked) {
    imaging::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = 16;
    if (masked) {
        // The red, green and blue masks take the place of a colour table, written as its entries.
        file.compression = 3;
        file.colourTable = {{0, 0xF8, 0}, {0, 0x07, 0xE0}, {0, 0, 0x1F}};
    }
    // std::abs lets a negative, top-down height size the data like a positive one.
    file.pixelData = Indices(static_cast<int>(imaging::BmpStride(width, 16)) * std::abs(height), 256);
    return imaging::EncodeBmp(file);
}

Bytes GradientPng(int width, int height, imaging::PngColour colour) {
    const int channels = colour == imaging::PngColour::Rgba ? 4 : 3;
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red follows x, green follows y and blue is x ^ y cut to a byte. For Rgba, the alpha
            // (x + y) % 3 * 127 takes only 0, 127 or 254, so see-through, half and nearly opaque
            // pixels all occur.
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x * 255 / width),
                                         static_cast<std::uint8_t>(y * 255 / height), static_cast<std::uint8_t>(x ^ y)});
            if (channels == 4) pixels.push_back(static_cast<std::uint8_t>((x + y) % 3 * 127));
        }
    }
    return imaging::EncodePng(width, height, colour, pixels);
}

// The kit_image target's input: the place (0 texture, 1 logo, 2 font sheet, 3 icon), then the file.
Bytes ForPlace(std::uint8_t place, Bytes file) {
    // The place byte goes in front. The kit_image target takes it modulo 4, so 0..3 pick texture,
    // logo, font sheet and icon.
    file.insert(file.begin(), place);
    return file;
}

// Pictures for every place: a texture laid out as the embedded one, other depths and PNGs to
// convert, logos, a font sheet of the right size, an icon.
bool WriteKitImageSeeds(const fs::path& folder) {
    // 255 colours with indices modulo 255 give every texel a table entry, with none past the
    // colour table.
    const Bytes texture = imaging::EncodeIndexedBmp(256, 256, Ramp(255), Indices(256 * 256, 255));
    // 193 x 73 grey pixels match the size passed to EncodeRgbBmp for the font sheet.
    std::vector<imaging::Rgb> grey(193 * 73, imaging::Rgb{90, 90, 90});
    const Bytes indexed = imaging::EncodeIndexedBmp(9, 7, Ramp(16), Indices(63, 16));
    return Save(folder, "texture_as_stored.bmp", ForPlace(0, texture)) &&
           Save(folder, "texture_indexed_8.bmp", ForPlace(0, indexed)) &&
           Save(folder, "texture_rgb_16.bmp", ForPlace(0, SixteenBitBmp(6, 5, false))) &&
           Save(folder, "texture_gradient.png", ForPlace(0, GradientPng(24, 20, imaging::PngColour::Rgb))) &&
           Save(folder, "logo_mono_1.bmp", ForPlace(1, PackedBmp(13, 3, 1, 2))) &&
           Save(folder, "logo_masked_16.bmp", ForPlace(1, SixteenBitBmp(5, -3, true))) &&
           Save(folder, "logo_see_through.png", ForPlace(1, GradientPng(7, 5, imaging::PngColour::Rgba))) &&
           Save(folder, "font_sheet.bmp", ForPlace(2, imaging::EncodeRgbBmp(193, 73, grey))) &&
           Save(folder, "icon_indexed_8.bmp", ForPlace(3, indexed));
}

// Stereo 16-bit files as xmrender writes them: a few frames, and none.
bool WriteWavSeeds(const fs::path& folder) {
    // WavWriter opens its path directly instead of going through Save, so the folder must exist
    // first.
    fs::create_directories(folder);
    // Both 16-bit extremes are included, so a reader's sign handling is reached.
    const std::vector<std::int16_t> values = {0, -32768, 32767, 1200, -1200, 7, 300, -300};
    platform::WavWriter frames;
    platform::WavWriter empty;
    // empty is closed without any write, which yields the file with no frames.
    return frames.Open((folder / "frames.wav").string(), 44000) && frames.Write(values) && frames.Close() &&
           empty.Open((folder / "empty.wav").string(), 48000) && empty.Close();
}

}  // namespace
}  // namespace vorlane

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 1;
    }
    const std::filesystem::path root = argv[1];
    // || stops at the first set that fails to write, and the message then names only the root
    // folder.
    if (!vorlane::WriteXmSeeds(root / "xm_loader") || !vorlane::WriteBmpSeeds(root / "bmp_image") ||
        !vorlane::WritePagerSeeds(root / "text_pager") || !vorlane::WriteXmSeeds(root / "xm_effect_scan") ||
        !vorlane::WriteWavSeeds(root / "wav_reader") || !vorlane::WriteKitScriptSeeds(root / "kit_script") ||
        !vorlane::WriteKitImageSeeds(root / "kit_image")) {
        std::fprintf(stderr, "fuzz_seeds: cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
