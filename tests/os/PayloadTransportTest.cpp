// The bytes of a WM_COPYDATA travel without their runs of zero bytes; the receiver must hand over
// exactly what was sent, and refuse an encoded form that is damaged or unpacks to another size.
#include "EngineRecords.h"
#include "OsPaths.h"
#include "OsPayloadCodec.h"
#include "OsWindow.h"
#include "TestSupport.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
using Bytes = std::vector<unsigned char>;

void PutU32(Bytes* out, uint32_t value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out->insert(out->end(), p, p + 4);
}

// A block of the encoded form, written by hand.
Bytes Block(uint32_t zeros, uint32_t literal, size_t literalBytesPresent) {
    Bytes out;
    PutU32(&out, zeros);
    PutU32(&out, literal);
    out.insert(out.end(), literalBytesPresent, 0x41);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Payloads of the shapes records take: empty text arrays with some fields filled, every byte set,
// random bytes (short zero runs among them), and zero runs just under and over the block threshold.
std::vector<QByteArray> SamplePayloads() {
    QRandomGenerator random(20261212);
    std::vector<QByteArray> samples;
    const uint32_t sizes[] = {ENGINE_RECORD_SETTINGS_SIZE, ENGINE_RECORD_FOLDER_SIZE,
                              ENGINE_RECORD_MAIL_SIZE,     ENGINE_RECORD_APPOINTMENT_SIZE,
                              ENGINE_RECORD_TASK_SIZE,     ENGINE_RECORD_CONTACT_SIZE,
                              ENGINE_RECORD_NOTE_SIZE,     ENGINE_RECORD_HEADER_SIZE};
    for (const uint32_t size : sizes) {
        QByteArray sparse(qsizetype(size), '\0');
        for (int field = 0; field < 12; ++field) {
            const qsizetype at = qsizetype(random.bounded(size));
            const qsizetype length = qMin<qsizetype>(qsizetype(random.bounded(600u)), sparse.size() - at);
            for (qsizetype i = 0; i < length; ++i)
                sparse[at + i] = char(1 + random.bounded(255));
        }
        samples.push_back(sparse);
        samples.push_back(QByteArray(qsizetype(size), char(0xFF)));
        QByteArray noisy(qsizetype(size), '\0');
        for (qsizetype i = 0; i < noisy.size(); ++i)
            noisy[i] = char(random.bounded(256));
        samples.push_back(noisy);
    }
    QByteArray edges;
    for (const int run : {1, 7, 8, 15, 16, 17, 31, 64, 3})
        edges += QByteArray(run, '\0') + QByteArray(run, 'x');
    samples.push_back(edges);
    samples.push_back(edges + QByteArray(15, '\0')); // a short run at the very end
    samples.push_back(edges + QByteArray(16, '\0')); // a long run at the very end
    samples.push_back(QByteArray(40, '\0'));
    samples.push_back(QByteArray(1, 'x'));
    return samples;
}

int ConnectTo(const OsWindowHandle& window) {
    const QByteArray path = QFile::encodeName(GetRuntimeFolder() + window.id + ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A request header as the transport writes it, then `encoded` as its payload.
Bytes Frame(uint32_t decodedSize, const Bytes& encoded) {
    Bytes out;
    PutU32(&out, 0x4D575650); // "PVWM"
    PutU32(&out, WM_COPYDATA);
    out.insert(out.end(), 16, 0); // wParam, dwData
    PutU32(&out, decodedSize);
    PutU32(&out, uint32_t(encoded.size()));
    out.insert(out.end(), encoded.begin(), encoded.end());
    return out;
}
} // namespace

TEST(PayloadCodec, UnpacksToExactlyWhatWasPackedAndNeverGrowsMuch) {
    for (const QByteArray& sample : SamplePayloads()) {
        Bytes encoded;
        EncodePayload(sample.constData(), size_t(sample.size()), &encoded);
        EXPECT_LE(encoded.size(), MaxEncodedPayloadSize(size_t(sample.size())));
        ASSERT_TRUE(CheckEncodedPayload(encoded.data(), encoded.size(), size_t(sample.size())));
        QByteArray decoded(sample.size(), char(0x5A)); // nothing of this may survive
        DecodePayload(encoded.data(), encoded.size(), reinterpret_cast<unsigned char*>(decoded.data()));
        ASSERT_TRUE(decoded == sample) << "size " << sample.size();
    }
    // A mostly empty mail record becomes small: the point of the encoding.
    CEngineMailRecord mail;
    mail.Subject.Set(QString(200, 's'));
    Bytes encoded;
    EncodePayload(&mail, sizeof mail, &encoded);
    EXPECT_LT(encoded.size(), 1000u);
}

// A sender that names where its payload may hold anything: those stretches arrive as they are,
// every other byte as zero, in the form the receiver checks as ever and never much longer than the
// payload; unpacked onto zeros, only the literal bytes are written, and clearing them gives zeros.
TEST(PayloadCodec, SpansArriveAsTheyAreAndTheRestAsZeros) {
    QRandomGenerator random(20261213);
    QByteArray noisy(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < noisy.size(); ++i)
        noisy[i] = char(random.bounded(1, 256));
    const uint32_t size = uint32_t(noisy.size());
    const struct {
        const char* what;
        std::vector<PayloadSpan> spans;
    } cases[] = {
        {"no span: all zeros", {}},
        {"the whole payload", {{0, size}}},
        {"apart by a long run", {{10, 20}, {100, 30}}},
        {"apart by a run too short for a block", {{10, 20}, {35, 30}}},
        {"touching", {{0, 16}, {16, 16}}},
        {"overlapping", {{0, 50}, {40, 30}}},
        {"past the end", {{size - 4, 100}, {size + 10, 5}}},
        {"empty spans", {{7, 0}, {20, 0}}},
        {"a short run before the end", {{0, size - 15}}},
        {"a long run before the end", {{0, size - 16}}},
        {"a short run at the start", {{3, 10}}},
        {"many small ones", {{1, 1}, {20, 1}, {22, 3}, {60, 1}, {61, 1}, {4000, 96}}},
    };
    for (const auto& c : cases) {
        QByteArray expected(noisy.size(), '\0');
        for (const PayloadSpan& span : c.spans)
            for (size_t i = span.offset; i < size_t(span.offset) + span.size && i < size; ++i)
                expected[qsizetype(i)] = noisy[qsizetype(i)];
        Bytes encoded;
        EncodePayloadSpans(noisy.constData(), size, c.spans.data(), c.spans.size(), &encoded);
        EXPECT_LE(encoded.size(), MaxEncodedPayloadSize(size)) << c.what;
        ASSERT_TRUE(CheckEncodedPayload(encoded.data(), encoded.size(), size)) << c.what;
        QByteArray decoded(noisy.size(), char(0x5A));
        DecodePayload(encoded.data(), encoded.size(), reinterpret_cast<unsigned char*>(decoded.data()));
        EXPECT_TRUE(decoded == expected) << c.what;

        QByteArray onto(noisy.size(), '\0');
        std::vector<PayloadSpan> written;
        DecodePayloadOntoZeros(encoded.data(), encoded.size(), reinterpret_cast<unsigned char*>(onto.data()),
                               &written);
        EXPECT_TRUE(onto == expected) << c.what;
        for (const PayloadSpan& span : written)
            std::memset(onto.data() + span.offset, 0, span.size);
        EXPECT_TRUE(onto == QByteArray(noisy.size(), '\0')) << c.what;
    }
    Bytes encoded;
    EncodePayloadSpans(noisy.constData(), 0, nullptr, 0, &encoded);
    EXPECT_TRUE(encoded.empty());
}

TEST(PayloadCodec, RefusesDamagedFormsAndWrongSizes) {
    const struct {
        const char* what;
        Bytes encoded;
        size_t decodedSize;
    } cases[] = {
        {"sound form, for reference", Concat({Block(100, 4, 4)}), 104},
        {"unpacks to fewer bytes", Concat({Block(100, 4, 4)}), 105},
        {"unpacks to more bytes", Concat({Block(100, 4, 4)}), 103},
        {"a zero run past the size", Concat({Block(0xFFFFFFFFu, 0, 0)}), 1000},
        {"literal bytes announced but missing", Concat({Block(0, 10, 4)}), 10},
        {"a cut block header", Concat({Block(4, 0, 0), Bytes{1, 0, 0}}), 4},
        {"an empty block", Concat({Block(4, 0, 0), Block(0, 0, 0)}), 4},
        {"bytes after the last block", Concat({Block(0, 2, 2), Bytes{9}}), 2},
        {"nothing for a payload that has bytes", Bytes{}, 8},
        {"counts that wrap around", Concat({Block(0x80000000u, 0, 0), Block(0x80000000u, 0, 0)}), 16},
    };
    for (const auto& c : cases) {
        const bool sound = std::strcmp(c.what, "sound form, for reference") == 0;
        EXPECT_EQ(CheckEncodedPayload(c.encoded.data(), c.encoded.size(), c.decodedSize), sound) << c.what;
    }
}

TEST(PayloadTransport, EveryRecordShapeArrivesByteForByte) {
    COsWindow window;
    ASSERT_TRUE(window.Create("Receiver", "payloads"));
    std::vector<QByteArray> received;
    window.SetHandler([&](const OsMessage& message) {
        received.push_back(message.data);
        return qint32(message.data.size());
    });
    const std::vector<QByteArray> samples = SamplePayloads();
    std::vector<qint32> results;
    RunOffThread([&] {
        const OsWindowHandle target = FindWindow("", "payloads");
        for (const QByteArray& sample : samples) {
            qint32 result = -1;
            if (!SendCopyData(target, 1, 105, sample.constData(), quint32(sample.size()), &result))
                break;
            results.push_back(result);
        }
        CloseThreadConnections();
    });
    ASSERT_EQ(received.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(results[i], samples[i].size());
        EXPECT_TRUE(received[i] == samples[i]) << "sample " << i << " of " << samples[i].size() << " bytes";
    }
}

// The window unpacks a request into the bytes of the one before when they have its size. Whatever
// a handler did with those (changed them, kept them, left them), every request arrives whole, and
// bytes a handler kept stay as they came.
TEST(PayloadTransport, RequestsOfOneSizeArriveWholeOneAfterAnother) {
    COsWindow window;
    ASSERT_TRUE(window.Create("Receiver", "one size"));
    QRandomGenerator random(7);
    const qsizetype size = ENGINE_RECORD_MAIL_SIZE;
    auto sparse = [&](int fields) {
        QByteArray bytes(size, '\0');
        for (int f = 0; f < fields; ++f) {
            const qsizetype at = qsizetype(random.bounded(quint32(size - 600)));
            for (qsizetype i = 0; i < 500; ++i)
                bytes[at + i] = char(random.bounded(1, 256));
        }
        return bytes;
    };
    const std::vector<QByteArray> samples = {
        QByteArray(size, char(0xFF)),
        sparse(40),
        QByteArray(size, '\0'),
        sparse(3),
        sparse(200),
        sparse(1),
        sparse(10),
    };
    std::vector<bool> arrived;
    QByteArray kept;
    size_t index = 0;
    window.SetHandler([&](OsMessage& message) {
        arrived.push_back(message.data == samples[index]);
        switch (index++ % 3) {
        case 0: // writes into the bytes it was given
            message.data.fill('w');
            break;
        case 1: // keeps them
            kept = message.data;
            break;
        default: // takes them away
            QByteArray taken = std::move(message.data);
            break;
        }
        return 1;
    });
    RunOffThread([&] {
        const OsWindowHandle target = FindWindow("", "one size");
        for (const QByteArray& sample : samples)
            if (!SendCopyData(target, 0, 105, sample.constData(), quint32(sample.size())))
                break;
        CloseThreadConnections();
    });
    ASSERT_EQ(arrived.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_TRUE(arrived[i]) << "request " << i;
    EXPECT_TRUE(kept == samples[4]) << "the bytes a handler kept are its own";
}

// A sender that names the spans of its payload reads nothing else of it: what lies outside arrives
// as zeros.
TEST(PayloadTransport, OutsideTheNamedSpansZerosArrive) {
    COsWindow window;
    ASSERT_TRUE(window.Create("Receiver", "spans"));
    std::vector<QByteArray> received;
    window.SetHandler([&](const OsMessage& message) {
        received.push_back(message.data);
        return 1;
    });
    const QByteArray payload(100000, 'p');
    const PayloadSpan spans[] = {{0, 10}, {50000, 20}};
    RunOffThread([&] {
        const OsWindowHandle target = FindWindow("", "spans");
        SendCopyData(target, 0, 105, payload.constData(), quint32(payload.size()), spans, 2);
        SendCopyData(target, 0, 105, payload.constData(), quint32(payload.size()),
                     static_cast<const PayloadSpan*>(nullptr), 0);
        CloseThreadConnections();
    });
    ASSERT_EQ(received.size(), 2u);
    QByteArray expected(payload.size(), '\0');
    expected.replace(0, 10, payload.left(10));
    expected.replace(50000, 20, payload.mid(50000, 20));
    EXPECT_TRUE(received[0] == expected);
    EXPECT_TRUE(received[1] == QByteArray(payload.size(), '\0')) << "no span: nothing but zeros";
}

TEST(PayloadTransport, ADamagedFrameIsRefusedAndTheNextConnectionIsServed) {
    COsWindow window;
    ASSERT_TRUE(window.Create("Receiver", "damaged"));
    int handled = 0;
    window.SetHandler([&](const OsMessage&) { return ++handled; });

    const Bytes frames[] = {
        Frame(1000, Concat({Block(100, 4, 4)})),                             // unpacks to 104 bytes, not 1000
        Frame(64u * 1024u * 1024u + 1, Bytes{}),                             // more than any payload
        Frame(1u << 20, Concat({Block(1u << 20, 0, 0), Bytes{1, 2, 3, 4}})), // cut block at the end
    };
    for (const Bytes& frame : frames) {
        const int fd = ConnectTo(window.Handle());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        // Refused: the receiver closes the connection without an answer.
        char reply[8];
        ssize_t got = -1;
        RunOffThread([&] { got = ::recv(fd, reply, sizeof reply, 0); });
        EXPECT_EQ(got, 0);
        ::close(fd);
    }
    EXPECT_EQ(handled, 0);

    qint32 result = 0;
    RunOffThread([&] {
        const QByteArray ok(5000, 'k');
        SendCopyData(window.Handle(), 0, 105, ok.constData(), quint32(ok.size()), &result);
        CloseThreadConnections();
    });
    EXPECT_EQ(result, 1);
}
