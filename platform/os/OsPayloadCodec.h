#pragma once
// How the bytes of a WM_COPYDATA travel between our programs: without their long runs of zero
// bytes. The exchange records are mostly empty text arrays (a mail record is 923,218 bytes, most of
// them zero), so sending them as they are would move and copy almost a megabyte per item.
//
// Encoded form: a sequence of blocks, each a little-endian u32 count of zero bytes, a u32 count of
// literal bytes, then those literal bytes. Only runs of at least PAYLOAD_MIN_ZERO_RUN zero bytes
// become a zero count, so a block always saves more than its 8 bytes of counts and the encoded form
// of n bytes is never longer than n + PAYLOAD_BLOCK_HEADER_SIZE. An empty payload encodes to nothing.
//
// The receiver checks the whole encoded form against the byte count the sender announced before it
// allocates anything for the result: counts that run past the encoded bytes, that add up to more or
// fewer bytes than announced, an empty block, or bytes left over after the last block are refused.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t PAYLOAD_BLOCK_HEADER_SIZE = 8;
constexpr size_t PAYLOAD_MIN_ZERO_RUN = 16;

// The largest encoded form of `size` bytes.
constexpr size_t MaxEncodedPayloadSize(size_t size) {
    return size == 0 ? 0 : size + PAYLOAD_BLOCK_HEADER_SIZE;
}

// Replaces `out` with the encoded form of `size` bytes at `data`.
void EncodePayload(const void* data, size_t size, std::vector<unsigned char>* out);

// A stretch of a payload, in bytes from its start.
struct PayloadSpan {
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Replaces `out` with the encoded form of `size` bytes at `data` whose bytes outside `spans` are sent
// as zero bytes, whatever they hold: the form a sender makes when it knows where its payload may hold
// anything (the fields of a record in use), at the cost of those stretches instead of the payload's
// size. The spans come in order; a span is cut where it reaches into the one before or past `size`.
// The form is the one EncodePayload makes, checked and unpacked the same way: runs of zero bytes
// inside a span go as literal bytes, and so does a stretch between two spans too short to save a
// block's counts (as zeros).
void EncodePayloadSpans(const void* data, size_t size, const PayloadSpan* spans, size_t spanCount,
                        std::vector<unsigned char>* out);

// True when `encoded` is a sound encoded form that unpacks to exactly `decodedSize` bytes.
bool CheckEncodedPayload(const unsigned char* encoded, size_t encodedSize, size_t decodedSize);

// Unpacks an encoded form that CheckEncodedPayload accepted into `out`, which holds decodedSize
// bytes; every byte of `out` is written.
void DecodePayload(const unsigned char* encoded, size_t encodedSize, unsigned char* out);

// The same onto `out` whose decodedSize bytes are all zero already: only the literal bytes are
// written, and `written` receives where they went (in order), so that `out` can be made all zero
// again at their cost rather than at its size.
void DecodePayloadOntoZeros(const unsigned char* encoded, size_t encodedSize, unsigned char* out,
                            std::vector<PayloadSpan>* written);
