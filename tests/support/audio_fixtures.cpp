/*
 * Builds small audio files for tests from a synthetic sine tone, without any encoder. The tone
 * becomes interleaved 16-bit samples, which are laid out byte by byte as WAV, or bit by bit as
 * uncompressed FLAC. Byte arrays are complete in memory before they reach the disk. FLAC text tags
 * are part of those bytes, while WAV tags and the FLAC cover are added by TagLib, which reopens
 * the file just written.
 */
#include "audio_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <cmath>
#include <vector>

namespace sorvane::test {
namespace {

// Channels carry the same value and are interleaved: 0.5 s of stereo at 44100 Hz gives 22050
// frames and 44100 samples. The 0.3 factor keeps peaks near 9830, far from clipping.
std::vector<qint16> toneSamples(const ToneSpec& spec) {
    const qint64 frames = std::llround(spec.seconds * spec.sampleRate);
    std::vector<qint16> samples(static_cast<size_t>(frames * spec.channels));
    for (qint64 i = 0; i < frames; ++i) {
        const double v = 0.3 * std::sin(2.0 * M_PI * spec.frequency * static_cast<double>(i) / spec.sampleRate);
        for (int c = 0; c < spec.channels; ++c)
            samples[static_cast<size_t>(i * spec.channels + c)] = static_cast<qint16>(std::lround(v * 32767.0));
    }
    return samples;
}

void appendLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void appendLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Packs fields most significant bit first, as FLAC needs. bytes() holds only completed bytes; up
// to seven pending bits stay in m_acc until more bits or align() complete them.
class BitWriter {
public:
    // Takes the lowest `bits` bits of value and ignores any above them, so a field that is too
    // narrow truncates silently.
    void put(quint64 value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            m_acc = static_cast<quint8>((m_acc << 1) | ((value >> i) & 1u));
            if (++m_count == 8) {
                m_bytes.append(static_cast<char>(m_acc));
                m_acc = 0;
                m_count = 0;
            }
        }
    }
    void align() {
        while (m_count != 0) put(0, 1);
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
    quint8 m_acc = 0;
    int m_count = 0;
};

quint8 crc8(const QByteArray& data) {
    quint8 crc = 0;
    for (char ch : data) {
        crc ^= static_cast<quint8>(ch);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80) ? static_cast<quint8>((crc << 1) ^ 0x07) : static_cast<quint8>(crc << 1);
    }
    return crc;
}

quint16 crc16(const QByteArray& data) {
    quint16 crc = 0;
    for (char ch : data) {
        crc ^= static_cast<quint16>(static_cast<quint8>(ch) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x8005) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

// The frame number in FLAC's UTF-8-like coding.
void putCodedNumber(BitWriter& w, quint32 n) {
    // 300 (0x12C) needs one extra byte: the lead is 0xC0 | 4 = 0xC4 and the next is 0x80 | 0x2C =
    // 0xAC. Four extra bytes leave 26 payload bits, so n must stay below 0x4000000.
    if (n < 0x80) {
        w.put(n, 8);
        return;
    }
    int extra = n < 0x800 ? 1 : n < 0x10000 ? 2 : n < 0x200000 ? 3 : 4;
    const quint32 leadMarks[] = {0, 0xC0, 0xE0, 0xF0, 0xF8};
    w.put(leadMarks[extra] | (n >> (6 * extra)), 8);
    for (int i = extra - 1; i >= 0; --i) w.put(0x80 | ((n >> (6 * i)) & 0x3F), 8);
}

int sampleRateCode(int rate) {
    switch (rate) {
        case 44100: return 0b1001;
        case 48000: return 0b1010;
        case 32000: return 0b1000;
        case 22050: return 0b0110;
        default: return 0b0000;  // taken from the stream information block
    }
}

}  // namespace

QByteArray makeWav(const ToneSpec& spec) {
    const std::vector<qint16> samples = toneSamples(spec);
    const quint32 dataBytes = static_cast<quint32>(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    appendLe32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    appendLe32(out, 16);
    appendLe16(out, 1);
    appendLe16(out, static_cast<quint16>(spec.channels));
    appendLe32(out, static_cast<quint32>(spec.sampleRate));
    appendLe32(out, static_cast<quint32>(spec.sampleRate * spec.channels * 2));
    appendLe16(out, static_cast<quint16>(spec.channels * 2));
    appendLe16(out, 16);
    out.append("data");
    appendLe32(out, dataBytes);
    for (qint16 s : samples) appendLe16(out, static_cast<quint16>(s));
    return out;
}

// spec.channels must be 1 to 8: it is a divisor here and is stored minus one in a 3-bit field.
QByteArray makeFlac(const ToneSpec& spec, const AudioTags& tags) {
    constexpr int kBlock = 4096;
    const std::vector<qint16> samples = toneSamples(spec);
    const qint64 frames = static_cast<qint64>(samples.size()) / spec.channels;

    QByteArray out("fLaC");
    // Stream information.
    {
        BitWriter w;
        w.put(0, 1);
        w.put(0, 7);
        w.put(34, 24);
        // Equal minimum and maximum block sizes declare a fixed-block stream, in which only the
        // last block may be shorter. The two zero frame sizes after them mean unknown.
        w.put(kBlock, 16);
        w.put(kBlock, 16);
        w.put(0, 24);
        w.put(0, 24);
        w.put(static_cast<quint64>(spec.sampleRate), 20);
        w.put(static_cast<quint64>(spec.channels - 1), 3);
        w.put(15, 5);
        w.put(static_cast<quint64>(frames), 36);
        for (int i = 0; i < 16; ++i) w.put(0, 8);  // MD5 unknown
        out += w.bytes();
    }
    // Vorbis comments, the last metadata block.
    {
        QList<QByteArray> comments;
        auto add = [&comments](const char* key, const QString& value) {
            // Empty values produce no comment at all, so the count written below covers only the
            // tags present.
            if (!value.isEmpty()) comments.append(QByteArray(key) + '=' + value.toUtf8());
        };
        add("TITLE", tags.title);
        add("ARTIST", tags.artist);
        add("ALBUM", tags.album);
        add("GENRE", tags.genre);
        if (tags.year > 0) add("DATE", QString::number(tags.year));
        if (tags.track > 0) add("TRACKNUMBER", QString::number(tags.track));
        QByteArray body;
        const QByteArray vendor("sorvane-test");
        // Lengths inside the Vorbis comment body are little-endian, unlike the big-endian block
        // header that BitWriter produces.
        appendLe32(body, static_cast<quint32>(vendor.size()));
        body += vendor;
        appendLe32(body, static_cast<quint32>(comments.size()));
        for (const QByteArray& c : comments) {
            appendLe32(body, static_cast<quint32>(c.size()));
            body += c;
        }
        BitWriter w;
        // The leading 1 marks the last metadata block, so a decoder expects audio frames straight
        // after it. A block added later must go before this one.
        w.put(1, 1);
        w.put(4, 7);
        w.put(static_cast<quint64>(body.size()), 24);
        out += w.bytes();
        out += body;
    }
    // Audio frames with verbatim subframes.
    quint32 frameNumber = 0;
    // 10000 sample frames give blocks of 4096, 4096 and 1808. The coded number counts blocks, not
    // samples, because the header declares fixed blocking.
    for (qint64 start = 0; start < frames; start += kBlock, ++frameNumber) {
        const int count = static_cast<int>(std::min<qint64>(kBlock, frames - start));
        BitWriter w;
        w.put(0b11111111111110, 14);
        w.put(0, 1);
        w.put(0, 1);
        // 0b1100 stands for 4096; 0b0111 announces a 16-bit size minus one, written after the
        // coded number.
        w.put(count == kBlock ? 0b1100 : 0b0111, 4);
        w.put(static_cast<quint64>(sampleRateCode(spec.sampleRate)), 4);
        w.put(static_cast<quint64>(spec.channels - 1), 4);
        w.put(0b100, 3);
        w.put(0, 1);
        putCodedNumber(w, frameNumber);
        if (count != kBlock) w.put(static_cast<quint64>(count - 1), 16);
        // The header fields add up to whole bytes, so bytes() is complete here and the checksum
        // covers the entire header.
        w.put(crc8(w.bytes()), 8);
        // FLAC stores one channel after another, so the index picks every channels-th sample out
        // of the interleaved tone.
        for (int c = 0; c < spec.channels; ++c) {
            w.put(0, 1);
            w.put(0b000001, 6);
            w.put(0, 1);
            for (int i = 0; i < count; ++i)
                w.put(static_cast<quint16>(samples[static_cast<size_t>((start + i) * spec.channels + c)]), 16);
        }
        // crc16 sees only completed bytes, so padding must come before it. The checksum covers the
        // frame from its sync code and excludes itself.
        w.align();
        const quint16 crc = crc16(w.bytes());
        w.put(crc, 16);
        out += w.bytes();
    }
    return out;
}

// Replaces an existing file. A folder that can't be created shows up as a failed open, and the
// file is closed on return, so TagLib can reopen it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeTaggedWav(const QString& path, const ToneSpec& spec, const AudioTags& tags) {
    if (!writeBytes(path, makeWav(spec))) return false;
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    if (!file.isValid()) return false;
    // Both tag formats get the same values, so a reader of either finds them. The casts give the
    // list a single element type.
    for (TagLib::Tag* tag : {static_cast<TagLib::Tag*>(file.ID3v2Tag()), static_cast<TagLib::Tag*>(file.InfoTag())}) {
        tag->setTitle(TagLib::String(tags.title.toStdString(), TagLib::String::UTF8));
        tag->setArtist(TagLib::String(tags.artist.toStdString(), TagLib::String::UTF8));
        tag->setAlbum(TagLib::String(tags.album.toStdString(), TagLib::String::UTF8));
        tag->setGenre(TagLib::String(tags.genre.toStdString(), TagLib::String::UTF8));
        tag->setYear(static_cast<unsigned>(tags.year));
        tag->setTrack(static_cast<unsigned>(tags.track));
    }
    return file.save();
}

bool writeFlac(const QString& path, const ToneSpec& spec, const AudioTags& tags) {
    return writeBytes(path, makeFlac(spec, tags));
}

// The plain FLAC is written first, so a failure in a later step returns false but can leave a file
// without its cover.
bool writeFlacWithCover(const QString& path, const ToneSpec& spec, const AudioTags& tags, const QByteArray& image,
                        const QString& mimeType) {
    if (!writeFlac(path, spec, tags)) return false;
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    if (!file.isValid()) return false;
    auto* picture = new TagLib::FLAC::Picture;  // the file owns it once added
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(TagLib::String(mimeType.toStdString(), TagLib::String::UTF8));
    picture->setData(TagLib::ByteVector(image.constData(), static_cast<unsigned>(image.size())));
    file.addPicture(picture);
    return file.save();
}

}  // namespace sorvane::test
