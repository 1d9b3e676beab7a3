#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The book reader's text pools: field bytes decoded from code page 932 once per
// distinct byte string and handed out as small ids.

namespace book_file {

// Trailing blanks are padding; 0x20 is never the second byte of a double-byte
// character, so trimming bytes is the same as trimming the decoded text.
inline qsizetype TrimmedLength(const char* p, qsizetype n) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != kBlanks) {
            break;
        }
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ') {
        --n;
    }
    return n;
}

// The field's bytes decoded from code page 932; nullopt when they are not
// code page 932.
std::optional<QString> DecodeField(const char* p, qsizetype n);

// The bytes of one journal field as four words: the field's bytes, zero past
// its trimmed length, and the length in the last byte (past every field's
// width), so "AB" and "AB" followed by a zero byte differ.
inline constexpr int kKeyBytes = 32;
using FieldKey = std::array<std::uint64_t, kKeyBytes / 8>;

struct KeyMasks {
    // row n: 0xFF for the first n bytes
    unsigned char bytes[kKeyBytes][kKeyBytes];
    constexpr KeyMasks() : bytes{} {
        for (int n = 0; n < kKeyBytes; ++n) {
            for (int i = 0; i < n; ++i) {
                bytes[n][i] = 0xFF;
            }
        }
    }
};
inline constexpr KeyMasks kKeyMasks;

// `p` has kKeyBytes readable bytes; `n` (the trimmed length) is below kKeyBytes.
inline FieldKey MakeFieldKey(const char* p, qsizetype n) {
    unsigned char bytes[kKeyBytes];
    std::memcpy(bytes, p, kKeyBytes);
    for (int i = 0; i < kKeyBytes; ++i) {
        bytes[i] &= kKeyMasks.bytes[n][i];
    }
    bytes[kKeyBytes - 1] = static_cast<unsigned char>(n);
    FieldKey key;
    std::memcpy(key.data(), bytes, kKeyBytes);
    return key;
}

// std::array's == goes through memcmp; four words compare faster in line.
inline bool SameKey(const FieldKey& a, const FieldKey& b) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

inline std::uint64_t HashKey(const FieldKey& w) {
    std::uint64_t h = (w[0] ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    h = (h ^ w[1] ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    h = (h ^ w[2] ^ (h >> 32)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ w[3] ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

// Field texts of one journal column, decoded once per distinct byte string,
// handed out as ids into the column's text pool. A million rows name a few
// dozen accounts and a few hundred dates; one text per distinct value keeps a
// loaded book far smaller than its file.
//
// Lookups are the reader's hot path. A column may hold a hundred thousand
// distinct texts (a description numbered per row) among a few hundred frequent
// ones, so the texts sit in a dense list in first-seen order, the hash index
// holds only a tag and a list position per slot, and a small direct-mapped
// cache in front answers the frequent texts without touching the index. An
// adaptive column gives up looking texts up once most of them turn out new:
// it then only compares with the text before and otherwise adds.
class TextInterner {
  public:
    static constexpr std::uint32_t kBad = ~std::uint32_t(0);

    explicit TextInterner(bool adaptive = false) : adaptive_(adaptive) {}

    // The text's id, or kBad when the bytes are not code page 932. `p` has
    // kKeyBytes readable bytes, `n` is the field's trimmed length.
    std::uint32_t intern(const char* p, qsizetype n) {
        const FieldKey key = MakeFieldKey(p, n);
        // Sorted journals repeat a date or key for many rows in a row.
        if (last_ != kNone && SameKey(lastKey_, key)) {
            return last_;
        }
        if (appending_) {
            return add(p, n, key);
        }
        if (adaptive_ && ++lookups_ == kProbe) {
            if (texts_.size() * 2 > kProbe) {
                appending_ = true;
                slots_ = {};
                return add(p, n, key);
            }
        }
        const std::uint64_t h = HashKey(key);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::uint32_t& front = front_[h & (kFrontSize - 1)];
        if (front < keys_.size() && SameKey(keys_[front], key)) {
            return hit(front, key);
        }
        if ((keys_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = tag & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) {
                const std::uint32_t at = add(p, n, key);
                if (at != kBad) {
                    keys_.push_back(key);
                    slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
                    front = at;
                }
                return at;
            }
            if (std::uint32_t(slot >> 32) == tag) {
                const std::uint32_t at = std::uint32_t(slot) - 1;
                if (SameKey(keys_[at], key)) {
                    front = at;
                    return hit(at, key);
                }
            }
        }
    }

    const QString& text(std::uint32_t id) const { return texts_[id]; }
    size_t size() const { return texts_.size(); }
    std::vector<QString> take() { return std::move(texts_); }

  private:
    static constexpr size_t kFrontSize = 1024;
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    static constexpr size_t kProbe = 16384;

    std::uint32_t hit(std::uint32_t at, const FieldKey& key) {
        last_ = at;
        lastKey_ = key;
        return at;
    }
    std::uint32_t add(const char* p, qsizetype n, const FieldKey& key) {
        std::optional<QString> decoded = DecodeField(p, n);
        if (!decoded || texts_.size() >= kNone - 1) {
            return kBad;
        }
        const auto at = std::uint32_t(texts_.size());
        texts_.push_back(std::move(*decoded));
        return hit(at, key);
    }
    void grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t at = 0; at < keys_.size(); ++at) {
            const std::uint32_t tag = std::uint32_t(HashKey(keys_[at]) >> 32);
            size_t i = tag & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
        }
    }

    bool adaptive_;
    bool appending_ = false;
    size_t lookups_ = 0;
    std::vector<FieldKey> keys_;        // of the looked-up texts (all of them until appending)
    std::vector<QString> texts_;        // by id
    std::vector<std::uint64_t> slots_;  // 0 empty, else tag << 32 | (position + 1)
    std::array<std::uint32_t, kFrontSize> front_ = MakeEmptyFront();
    std::uint32_t last_ = kNone;
    FieldKey lastKey_{};

    static std::array<std::uint32_t, kFrontSize> MakeEmptyFront() {
        std::array<std::uint32_t, kFrontSize> f;
        f.fill(kNone);
        return f;
    }
};

}  // namespace book_file
