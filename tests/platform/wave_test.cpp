// The RIFF header reader, on the about box's own chime and on made-up files.

#include <QFile>
#include <QObject>
#include <QTest>
#include <QtEndian>
#include <cstdint>
#include <optional>

#include "platform/quarn_platform.h"
#include "platform/quarn_wave.h"

namespace quarn::test {

// Checks what ParseWave accepts, rejects and reports, first on the sound that a default Services
// names, then on byte arrays built in memory. The helpers nest as the format does: Put16 and Put32
// write little-endian fields, Chunk wraps a body, Fmt fills the format chunk and Riff puts the
// file header in front. Each _data method supplies the rows that the test of the same name
// fetches. Lengths follow from the bytes unless a row overrides one, so a damaged row differs from
// a good file in a chosen spot.
class WaveTest : public QObject {
    Q_OBJECT
private slots:
    void chimeFromResources();
    void readsFormats_data();
    void readsFormats();
    void refusesDamaged_data();
    void refusesDamaged();
};

namespace {

void Put16(QByteArray& bytes, std::uint16_t value) {
    char raw[2];
    qToLittleEndian(value, raw);
    // The length is passed because raw has no terminator and may hold zero bytes.
    bytes.append(raw, 2);
}

void Put32(QByteArray& bytes, std::uint32_t value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// The size argument replaces only the length written in the header, so a row can declare more than
// it holds. The pad byte after an odd body is not counted in that length: 3 bytes give a length of
// 3 and a chunk of 8 + 3 + 1 = 12.
QByteArray Chunk(const char* id, const QByteArray& body, std::optional<std::uint32_t> size = {}) {
    QByteArray chunk(id, 4);
    Put32(chunk, size.value_or(static_cast<std::uint32_t>(body.size())));
    chunk.append(body);
    if (body.size() % 2 != 0) {
        chunk.append('\0');
    }
    return chunk;
}

QByteArray Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               std::optional<std::uint16_t> blockAlign = {}) {
    // Stereo at 8 bits gives 2 * 8 / 8 = 2 bytes a frame. With no channels this is 0, which still
    // agrees with the other fields.
    const auto align = blockAlign.value_or(static_cast<std::uint16_t>(channels * bits / 8));
    QByteArray body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * align);
    Put16(body, align);
    Put16(body, bits);
    return Chunk("fmt ", body);
}

QByteArray Riff(const QByteArray& chunks, std::optional<std::uint32_t> size = {}) {
    QByteArray file("RIFF");
    // The length counts "WAVE" and the chunks, pad bytes included, but not the 8 bytes before it.
    Put32(file, size.value_or(static_cast<std::uint32_t>(4 + chunks.size())));
    file.append("WAVE");
    file.append(chunks);
    return file;
}

const QByteArray StereoFmt = Fmt(1, 2, 16000, 8);
// 20 bytes at 2 bytes a frame; 0x80 is the silent midpoint of unsigned 8-bit samples.
const QByteArray TenFrames = Chunk("data", QByteArray(20, '\x80'));

}  // namespace

void WaveTest::chimeFromResources() {
    QFile resource(Services{}.soundResource);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray wave = resource.readAll();
    QCOMPARE(wave.size(), 82802);
    QCOMPARE(wave.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<std::uint32_t>(wave.constData() + 4), 82802u - 8u);

    const std::optional<WaveFormat> format = ParseWave(wave);
    QVERIFY(format.has_value());
    QCOMPARE(format->channels, 2);
    QCOMPARE(format->sampleRate, 16000u);
    QCOMPARE(format->bitsPerSample, 8);
    QCOMPARE(format->dataOffset, 44);
    // 82802 - 44: the samples run to the end of the file, so its last byte is also the last
    // sample.
    QCOMPARE(format->dataSize, 82758);
    // About 2.6 seconds, and it ends on silence, so a cut-off tail makes no click.
    QCOMPARE(format->dataSize / 2 * 1000 / 16000, 2586);
    QCOMPARE(static_cast<unsigned char>(wave.back()), 0x80);
}

void WaveTest::readsFormats_data() {
    QTest::addColumn<QByteArray>("wave");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");

    // The samples start at 12 for the file header, 24 for the format chunk and 8 for the data
    // header: 44.
    QTest::newRow("8-bit stereo") << Riff(StereoFmt + TenFrames) << 2 << 8 << 44 << 20;
    QTest::newRow("16-bit mono") << Riff(Fmt(1, 1, 44100, 16) + Chunk("data", QByteArray(8, 0)))
                                 << 1 << 16 << 44 << 8;
    // Other chunks are stepped over, an odd-sized one with its pad byte.
    QTest::newRow("odd chunk before data")
        << Riff(StereoFmt + Chunk("LIST", QByteArray(3, 'x')) + TenFrames) << 2 << 8 << 56 << 20;
    QTest::newRow("chunk before fmt")
        << Riff(Chunk("fact", QByteArray(4, 0)) + StereoFmt + TenFrames) << 2 << 8 << 56 << 20;
    // A cut-off file plays what is there, whole frames only.
    QTest::newRow("data cut short")
        << Riff(StereoFmt + Chunk("data", QByteArray(20, '\x80')).left(8 + 15)) << 2 << 8 << 44
        << 14;
    QTest::newRow("RIFF length too large")
        << Riff(StereoFmt + TenFrames, 100000) << 2 << 8 << 44 << 20;
    // An empty data chunk is accepted with size 0; only a missing one is refused.
    QTest::newRow("no samples") << Riff(StereoFmt + Chunk("data", {})) << 2 << 8 << 44 << 0;
}

void WaveTest::readsFormats() {
    QFETCH(QByteArray, wave);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, offset);
    QFETCH(int, size);

    const std::optional<WaveFormat> format = ParseWave(wave);
    QVERIFY(format.has_value());
    QCOMPARE(format->channels, channels);
    QCOMPARE(format->bitsPerSample, bits);
    QCOMPARE(format->dataOffset, offset);
    QCOMPARE(format->dataSize, size);
    QVERIFY(format->dataOffset + format->dataSize <= wave.size());
}

void WaveTest::refusesDamaged_data() {
    QTest::addColumn<QByteArray>("wave");

    const QByteArray good = Riff(StereoFmt + TenFrames);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("RIFF only") << QByteArray("RIFF");
    QTest::newRow("header only") << good.left(12);
    QTest::newRow("not RIFF") << QByteArray("RIFX").append(good.mid(4));
    QTest::newRow("not WAVE") << good.left(8).append("AVI ").append(good.mid(12));
    QTest::newRow("fmt cut off") << good.left(12 + 8 + 10);
    // Keeps 14 of the 16 body bytes, losing the bits field, while the chunk's own length
    // truthfully says 14.
    QTest::newRow("fmt too short") << Riff(Chunk("fmt ", StereoFmt.mid(8, 14)) + TenFrames);
    QTest::newRow("no data chunk") << Riff(StereoFmt);
    QTest::newRow("data before fmt") << Riff(TenFrames + StereoFmt);
    QTest::newRow("float samples") << Riff(Fmt(3, 2, 16000, 32) + TenFrames);
    QTest::newRow("24 bits") << Riff(Fmt(1, 2, 16000, 24) + TenFrames);
    QTest::newRow("no channels") << Riff(Fmt(1, 0, 16000, 8) + TenFrames);
    QTest::newRow("no sample rate") << Riff(Fmt(1, 2, 0, 8) + TenFrames);
    QTest::newRow("block size wrong") << Riff(Fmt(1, 2, 16000, 8, 1) + TenFrames);
    // A chunk length that runs past the end must not be followed.
    QTest::newRow("chunk length huge")
        << Riff(Chunk("LIST", QByteArray(4, 'x'), 0xfffffff0u) + StereoFmt + TenFrames);
}

void WaveTest::refusesDamaged() {
    QFETCH(QByteArray, wave);
    QVERIFY(!ParseWave(wave).has_value());
}

}  // namespace quarn::test

QTEST_MAIN(quarn::test::WaveTest)
#include "wave_test.moc"
