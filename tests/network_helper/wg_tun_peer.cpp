// A tunnel peer for the helper's tests: the helper's own engine on a kernel TUN device, so that the
// far side of a tunnel (AmneziaWG included) can be our engine with the namespace's servers behind it.
// Usage: wg_tun_peer <tun name> <settings file>; runs until standard input ends.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "wireguard.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tun name> <settings file>\n", argv[0]);
        return 2;
    }
    int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ifreq ifr{};
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(ifr.ifr_name, argv[1], IFNAMSIZ - 1);
    if (tun < 0 || ioctl(tun, TUNSETIFF, &ifr) != 0) {
        std::perror("tun");
        return 1;
    }
    std::ifstream f(argv[2]);
    std::stringstream settings;
    settings << f.rdbuf();
    sorvane::nethelper::wg::Engine engine([tun](const uint8_t* p, size_t n) {
        if (::write(tun, p, n) < 0) {
        }
    });
    if (auto e = engine.apply(settings.str())) {
        std::fprintf(stderr, "settings: %s\n", e->c_str());
        return 1;
    }
    if (auto e = engine.up()) {
        std::fprintf(stderr, "up: %s\n", e->c_str());
        return 1;
    }
    std::thread([&] {
        std::vector<uint8_t> buf(65536);
        for (;;) {
            ssize_t r = ::read(tun, buf.data(), buf.size());
            if (r <= 0)
                return;
            engine.send(buf.data(), size_t(r));
        }
    }).detach();
    std::puts("up");
    std::fflush(stdout);
    char c[256];
    while (::read(0, c, sizeof c) > 0) {
    }
    engine.close();
    _exit(0);
}
