#pragma once
// The effect column's numbers and the volume column's ranges, by name, and the memory rule most
// effects share.

#include <cstdint>

namespace vorlane {

// Effect numbers as the file stores them (letters G.. continue after F as 16..).
enum class Effect : std::uint8_t {
    Arpeggio = 0,
    PortamentoUp = 1,
    PortamentoDown = 2,
    TonePortamento = 3,
    Vibrato = 4,
    TonePortamentoVolumeSlide = 5,
    VibratoVolumeSlide = 6,
    Tremolo = 7,
    SetPanning = 8,
    SampleOffset = 9,
    VolumeSlide = 10,
    PositionJump = 11,
    SetVolume = 12,
    PatternBreak = 13,
    Extended = 14,
    SetSpeedOrTempo = 15,
    SetGlobalVolume = 16,
    GlobalVolumeSlide = 17,
    KeyOff = 20,
    SetEnvelopePosition = 21,
    PanningSlide = 25,
    MultiRetrig = 27,
    Tremor = 29,
    ExtraFinePortamento = 33,
};

// Effect E's sub-commands, by the parameter's high nibble; x is the low nibble. Tracker mode plays them.
enum class ExtendedEffect : std::uint8_t {
    FinePortamentoUp = 0x1,
    FinePortamentoDown = 0x2,
    Glissando = 0x3,
    VibratoWaveform = 0x4,
    SetFinetune = 0x5,
    PatternLoop = 0x6,
    TremoloWaveform = 0x7,
    Retrigger = 0x9,
    FineVolumeSlideUp = 0xA,
    FineVolumeSlideDown = 0xB,
    NoteCut = 0xC,
    NoteDelay = 0xD,
    PatternDelay = 0xE,
};

inline constexpr ExtendedEffect ExtendedEffectOf(std::uint8_t parameter) {
    return static_cast<ExtendedEffect>(parameter >> 4);
}

// The volume column's commands, by the byte's high nibble; x is the low nibble.
enum class VolumeColumn : std::uint8_t {
    None = 0x0,  // 0x10..0x50 set the volume to byte - 0x10 (see IsSetVolume); 0x51..0x5F do nothing
    VolumeSlideDown = 0x6,
    VolumeSlideUp = 0x7,
    FineVolumeSlideDown = 0x8,
    FineVolumeSlideUp = 0x9,
    SetVibratoSpeed = 0xA,
    VibratoWithDepth = 0xB,
    SetPanningPosition = 0xC,
    PanningSlideLeft = 0xD,
    PanningSlideRight = 0xE,
    TonePortamentoWithSpeed = 0xF,
};

inline constexpr VolumeColumn VolumeColumnOf(std::uint8_t volumeByte) {
    return static_cast<VolumeColumn>(volumeByte >> 4);
}

inline constexpr bool IsSetVolume(std::uint8_t volumeByte) { return volumeByte >= 0x10 && volumeByte <= 0x50; }

// An effect's memory takes its parameter only when that is not zero; zero means "as before".
template <typename Memory>
void Remember(Memory& memory, std::uint8_t parameter) {
    if (parameter != 0) {
        memory = parameter;
    }
}

}  // namespace vorlane
