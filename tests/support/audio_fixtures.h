#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace sorvane::test {

struct ToneSpec {
    int sampleRate = 44100;
    int channels = 2;
    double seconds = 1.0;
    double frequency = 440.0;
};

struct AudioTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    int year = 0;
    int track = 0;
};

// 16-bit PCM sine tones, made in code so tests need no audio files in the tree.
QByteArray makeWav(const ToneSpec& spec);
// A valid FLAC stream (verbatim subframes) with the tags as a Vorbis comment block.
QByteArray makeFlac(const ToneSpec& spec, const AudioTags& tags = {});

// Writes `bytes` to `path`, creating folders; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);
// A WAV file with the tags written through TagLib (ID3v2 and RIFF INFO).
bool writeTaggedWav(const QString& path, const ToneSpec& spec, const AudioTags& tags);
bool writeFlac(const QString& path, const ToneSpec& spec, const AudioTags& tags);
// The same FLAC with `image` embedded as its front cover (a PICTURE block, as taggers write it).
bool writeFlacWithCover(const QString& path, const ToneSpec& spec, const AudioTags& tags, const QByteArray& image,
                        const QString& mimeType);

}  // namespace sorvane::test
