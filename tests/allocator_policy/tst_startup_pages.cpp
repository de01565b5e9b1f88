// Letting go of a module's start-up pages: its read-only pages leave the process and come back intact
// when touched, and what the module wrote (its data, its relocated tables) is kept.
#include "core/allocator_policy/allocator_policy.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Constants well past the 64 KiB the kernel maps around a touched page.
constexpr int kTableSize = 1 << 20;
constexpr auto kTable = [] {
    struct Table {
        std::uint32_t values[kTableSize / 4];
    } table{};
    for (int i = 0; i < kTableSize / 4; ++i) table.values[i] = std::uint32_t(i) * 2654435761u;
    return table;
}();

// Written at run time: a writable page that must keep the written value.
int written = 1;
const char* const relocated[] = {"one", "two", "three"};

std::uint64_t checksum() {
    std::uint64_t sum = 0;
    for (std::uint32_t value : kTable.values) sum = sum * 31 + value;
    return sum;
}

// Pages of the table mapped into this process now.
int residentTablePages() {
    const long page = sysconf(_SC_PAGESIZE);
    const auto start = reinterpret_cast<std::uintptr_t>(&kTable) / page;
    const auto end = (reinterpret_cast<std::uintptr_t>(&kTable) + sizeof kTable) / page;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY);
    if (fd < 0) return -1;
    int resident = 0;
    for (auto p = start; p < end; ++p) {
        std::uint64_t entry = 0;
        if (::pread(fd, &entry, sizeof entry, off_t(p * sizeof entry)) != sizeof entry) break;
        if (entry >> 63) ++resident;
    }
    ::close(fd);
    return resident;
}

}  // namespace

class StartupPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releasesReadOnlyPagesAndKeepsWrittenOnes() {
        const std::uint64_t before = checksum();
        written = 42;
        const int pages = int(sizeof kTable / sysconf(_SC_PAGESIZE));
        QVERIFY(residentTablePages() >= pages - 1);

        const std::size_t released = sorvane::allocator::releaseStartupPages(reinterpret_cast<const void*>(&checksum));
        QVERIFY(released >= sizeof kTable - 2 * std::size_t(sysconf(_SC_PAGESIZE)));
        QVERIFY2(residentTablePages() < pages / 2, qPrintable(QString::number(residentTablePages())));

        // Read again from the file, as they were; the code that reads them came back the same way.
        QCOMPARE(checksum(), before);
        QCOMPARE(written, 42);
        QCOMPARE(QByteArray(relocated[2]), QByteArray("three"));
    }

    void anAddressOutsideEveryModuleReleasesNothing() {
        const auto block = std::make_unique<char[]>(1 << 16);
        QCOMPARE(sorvane::allocator::releaseStartupPages(block.get()), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(StartupPagesTest)

#include "tst_startup_pages.moc"
