#include "OsPayloadCodec.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the zero-run search reads words as little-endian");

namespace {
uint64_t Word(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

uint32_t Count(const unsigned char* p) {
    uint32_t count;
    std::memcpy(&count, p, sizeof count);
    return count;
}

void PutCount(unsigned char* p, uint32_t count) {
    std::memcpy(p, &count, sizeof count);
}

// True when the 64 bytes at p are all zero.
bool ZeroBlock(const unsigned char* p) {
#ifdef __SSE2__
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    uint64_t any = 0;
    for (int k = 0; k < 8; ++k)
        any |= Word(p + 8 * k);
    return any == 0;
#endif
}

// The end of the run of zero bytes that starts at `i` (i itself when p[i] is not zero).
size_t ZeroRunEnd(const unsigned char* p, size_t i, size_t size) {
    // Records are mostly empty arrays: whole blocks of zeros are passed over 64 bytes at a time.
    while (i + 64 <= size && ZeroBlock(p + i))
        i += 64;
    while (i + 8 <= size) {
        const uint64_t word = Word(p + i);
        if (word != 0)
            return i + size_t(__builtin_ctzll(word) / 8);
        i += 8;
    }
    while (i < size && p[i] == 0)
        ++i;
    return i;
}

// Where the next run of at least PAYLOAD_MIN_ZERO_RUN zero bytes starts, at or after `from`; `size`
// when there is none. Such a run always holds a whole zero word at an offset that is a multiple of 8,
// so only those words need a look.
size_t NextLongZeroRun(const unsigned char* p, size_t from, size_t size) {
    size_t j = from;
    for (;;) {
        size_t w = (j + 7) & ~size_t(7);
        while (w + 8 <= size && Word(p + w) != 0)
            w += 8;
        if (w + 8 > size)
            return size;
        size_t start = w;
        while (start > from && p[start - 1] == 0)
            --start;
        const size_t end = ZeroRunEnd(p, w + 8, size);
        if (end - start >= PAYLOAD_MIN_ZERO_RUN)
            return start;
        j = end;
    }
}
} // namespace

void EncodePayload(const void* data, size_t size, std::vector<unsigned char>* out) {
    out->clear();
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        size_t zeros = ZeroRunEnd(p, i, size) - i;
        // A short run of zeros costs less as literal bytes than as a block of its own.
        if (zeros < PAYLOAD_MIN_ZERO_RUN)
            zeros = 0;
        const size_t literalStart = i + zeros;
        const size_t literalEnd = NextLongZeroRun(p, literalStart, size);
        const size_t literal = literalEnd - literalStart;
        const size_t at = out->size();
        out->resize(at + PAYLOAD_BLOCK_HEADER_SIZE + literal);
        PutCount(out->data() + at, uint32_t(zeros));
        PutCount(out->data() + at + 4, uint32_t(literal));
        if (literal > 0)
            std::memcpy(out->data() + at + PAYLOAD_BLOCK_HEADER_SIZE, p + literalStart, literal);
        i = literalEnd;
    }
}

void EncodePayloadSpans(const void* data, size_t size, const PayloadSpan* spans, size_t spanCount,
                        std::vector<unsigned char>* out) {
    out->clear();
    const auto* p = static_cast<const unsigned char*>(data);
    size_t described = 0; // the payload's bytes that the blocks so far stand for
    bool haveBlock = false;
    size_t countAt = 0; // where the open block's literal count stands in `out`
    auto openBlock = [&](size_t zeros) {
        const size_t at = out->size();
        out->resize(at + PAYLOAD_BLOCK_HEADER_SIZE);
        PutCount(out->data() + at, uint32_t(zeros));
        PutCount(out->data() + at + 4, 0);
        countAt = at + 4;
        haveBlock = true;
        described += zeros;
    };
    // Literal bytes of the open block: the payload's own, or zeros where `bytes` is null.
    auto appendLiteral = [&](const unsigned char* bytes, size_t count) {
        const size_t at = out->size();
        out->resize(at + count);
        if (bytes)
            std::memcpy(out->data() + at, bytes, count);
        else
            std::memset(out->data() + at, 0, count);
        PutCount(out->data() + countAt, uint32_t(Count(out->data() + countAt) + count));
        described += count;
    };
    // Zero bytes up to `end`: a block of their own when the run is long enough to save its header,
    // else literal zeros of the open block.
    auto zerosUpTo = [&](size_t end) {
        const size_t gap = end - described;
        if (haveBlock && gap < PAYLOAD_MIN_ZERO_RUN) {
            if (gap > 0)
                appendLiteral(nullptr, gap);
        } else if (gap > 0 || !haveBlock) {
            openBlock(gap);
        }
    };
    for (size_t k = 0; k < spanCount; ++k) {
        const size_t start = std::min<size_t>(std::max<size_t>(spans[k].offset, described), size);
        const size_t end = std::min<size_t>(size_t(spans[k].offset) + spans[k].size, size);
        if (end <= start)
            continue;
        zerosUpTo(start);
        appendLiteral(p + start, end - start);
    }
    if (described < size)
        zerosUpTo(size);
}

bool CheckEncodedPayload(const unsigned char* encoded, size_t encodedSize, size_t decodedSize) {
    size_t pos = 0;
    size_t total = 0;
    while (pos < encodedSize) {
        if (encodedSize - pos < PAYLOAD_BLOCK_HEADER_SIZE)
            return false;
        const size_t zeros = Count(encoded + pos);
        const size_t literal = Count(encoded + pos + 4);
        pos += PAYLOAD_BLOCK_HEADER_SIZE;
        if (zeros == 0 && literal == 0)
            return false;
        if (literal > encodedSize - pos)
            return false;
        pos += literal;
        if (zeros > decodedSize - total)
            return false;
        total += zeros;
        if (literal > decodedSize - total)
            return false;
        total += literal;
    }
    return total == decodedSize;
}

void DecodePayload(const unsigned char* encoded, size_t encodedSize, unsigned char* out) {
    size_t pos = 0;
    while (pos < encodedSize) {
        const size_t zeros = Count(encoded + pos);
        const size_t literal = Count(encoded + pos + 4);
        pos += PAYLOAD_BLOCK_HEADER_SIZE;
        std::memset(out, 0, zeros);
        out += zeros;
        std::memcpy(out, encoded + pos, literal);
        out += literal;
        pos += literal;
    }
}

void DecodePayloadOntoZeros(const unsigned char* encoded, size_t encodedSize, unsigned char* out,
                            std::vector<PayloadSpan>* written) {
    written->clear();
    size_t pos = 0;
    size_t at = 0;
    while (pos < encodedSize) {
        at += Count(encoded + pos);
        const size_t literal = Count(encoded + pos + 4);
        pos += PAYLOAD_BLOCK_HEADER_SIZE;
        if (literal > 0) {
            std::memcpy(out + at, encoded + pos, literal);
            written->push_back({uint32_t(at), uint32_t(literal)});
        }
        at += literal;
        pos += literal;
    }
}
