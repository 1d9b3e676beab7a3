// streaming_floor BOOK.trvo
// The floor for a balance report: reads the book file front to back in large
// blocks, keeps nothing of the journal, and sums every account's balance over
// all entries (the sign rule: 資産, 費用, 法人税等 grow on the debit side, 負債,
// 資本, 収益 on the credit side). Prints one line per account: name, balance in
// whole yen. No texts are decoded and no row is stored, so no real reader can
// be faster; the whole-process benchmark compares the program against it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr long kRecord = 252;

std::string_view Trimmed(const char* p, int width) {
    while (width > 0 && p[width - 1] == ' ') {
        --width;
    }
    return {p, size_t(width)};
}

long long Number(std::string_view text) {
    long long v = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
        }
    }
    return v;
}

// Whole yen of an amount text "-1,234" or "1234.5"; fractions are cut.
long long Yen(std::string_view text) {
    const size_t dot = text.find('.');
    const bool negative = !text.empty() && text.front() == '-';
    const long long v = Number(text.substr(0, dot));
    return negative ? -v : v;
}

bool ReadFully(int fd, char* p, long n) {
    while (n > 0) {
        const ssize_t r = ::read(fd, p, size_t(n));
        if (r <= 0) {
            return false;
        }
        p += r;
        n -= r;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: streaming_floor BOOK.trvo\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    std::vector<char> head(1000 * kRecord);
    if (fd < 0 || !ReadFully(fd, head.data(), long(head.size()))) {
        std::fprintf(stderr, "streaming_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    const long accounts = long(Number(Trimmed(head.data() + 91, 20)));
    const long entries = long(Number(Trimmed(head.data() + 141, 11)));
    std::unordered_map<std::string_view, int> index;
    std::vector<std::string> names;
    std::vector<int> sign;
    std::vector<long long> balance;
    names.reserve(size_t(accounts));
    for (long i = 0; i < accounts; ++i) {
        const char* r = head.data() + (10 + i) * kRecord;
        names.emplace_back(Trimmed(r + 152, 100));
        const std::string_view top = Trimmed(r + 11, 30);
        // 資産 費用 法人税等 / 負債 資本 収益 in code page 932
        const bool debit = top == "\x8E\x91\x8E\x59" || top == "\x94\xEF\x97\x70" ||
                           top == "\x96\x40\x90\x6C\x90\xC5\x93\x99";
        const bool credit =
            top == "\x95\x89\x8D\xC2" || top == "\x8E\x91\x96\x7B" || top == "\x8E\xFB\x89\x76";
        sign.push_back(debit ? 1 : credit ? -1 : 0);
        balance.push_back(Yen(Trimmed(r + 41, 20)));
    }
    for (long i = 0; i < accounts; ++i) {
        index.emplace(names[size_t(i)], int(i));
    }
    const auto find = [&](std::string_view name) {
        const auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    };
    constexpr long kBlock = 16384;
    std::vector<char> block(size_t(kBlock * kRecord));
    for (long e = 0; e < entries;) {
        const long take = std::min(kBlock, entries - e);
        if (!ReadFully(fd, block.data(), take * kRecord)) {
            std::fprintf(stderr, "streaming_floor: %s is shorter than its counts\n", argv[1]);
            return 1;
        }
        for (long k = 0; k < take; ++k) {
            const char* r = block.data() + k * kRecord;
            const int d = find(Trimmed(r + 11, 30));
            const int c = find(Trimmed(r + 61, 30));
            if (d >= 0) {
                balance[size_t(d)] += sign[size_t(d)] * Yen(Trimmed(r + 41, 20));
            }
            if (c >= 0) {
                balance[size_t(c)] -= sign[size_t(c)] * Yen(Trimmed(r + 91, 20));
            }
        }
        e += take;
    }
    ::close(fd);
    std::string out;
    for (long i = 0; i < accounts; ++i) {
        out += names[size_t(i)];
        out += '\t';
        out += std::to_string(balance[size_t(i)]);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
