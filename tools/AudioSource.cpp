/*
 * Holds one sound, parsed from a file or generated, and copies sample windows from it.
 */
#include "AudioSource.h"

#include "GeneratedChord.h"

bool AudioSource::LoadWav(const std::wstring& inPath, std::string* outError)
{
    WavSound sound;
    if (!WavReader::Load(inPath, &sound, outError))
        return false;
    // Moved in only once loading succeeds, so a failed load keeps the previous sound.
    mSound = static_cast<WavSound&&>(sound);
    return true;
}

void AudioSource::Generate(double inSeconds)
{
    GeneratedChord::Make(inSeconds, &mSound);
}

void AudioSource::Window(int inChannel, double inSeconds, int inCount, short* outSamples) const
{
    const std::vector<short>& samples = inChannel == 0 ? mSound.left : mSound.right;
    double first = inSeconds * mSound.sampleRate;
    // Zero and negative times start at frame 0.
    size_t start = first > 0 ? (size_t)first : 0;
    for (int i = 0; i < inCount; i++) {
        size_t at = start + (size_t)i;
        outSamples[i] = at < samples.size() ? samples[at] : 0;
    }
}
