// A stand-in for the proxy engine library with the same two entries. The request's "config" steers
// the reply: {"reply": <text>} answers that text, {"reply": null} answers a null pointer, and
// {"hold": true} (or {"holdAction": <action>} for that action only) waits until TestEngineRelease. Every reply and every free is counted, so
// the tests see that each reply is freed exactly once.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
bool g_holdOpen = false;
std::set<const char*> g_live;
int g_issued = 0;
int g_freed = 0;
int g_badFrees = 0;
std::vector<std::string> g_requests;

char* copy(const QByteArray& text) {
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(text.size()) + 1));
    std::memcpy(out, text.constData(), static_cast<size_t>(text.size()) + 1);
    return out;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* SorvaneCoreCommand(const char* request) {
    const QByteArray text(request);
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const QJsonObject config = object.value("config").toObject();
    std::unique_lock lock(g_mutex);
    g_requests.emplace_back(text.constData());
    if (config.value("hold").toBool() || config.value("holdAction").toString() == object.value("action").toString()) {
        g_holdOpen = true;
        g_released.wait(lock, [] { return !g_holdOpen; });
    }
    QByteArray reply = R"({"ok":true})";
    if (config.contains("reply")) {
        if (config.value("reply").isNull()) return nullptr;
        reply = config.value("reply").toString().toUtf8();
    }
    char* out = copy(reply);
    g_live.insert(out);
    ++g_issued;
    return out;
}

__attribute__((visibility("default"))) void SorvaneCoreFree(const char* reply) {
    std::lock_guard lock(g_mutex);
    if (g_live.erase(reply) == 0) {
        ++g_badFrees;
        return;
    }
    ++g_freed;
    std::free(const_cast<char*>(reply));
}

// Test side: the counters, the requests seen, and the release of a held command.
__attribute__((visibility("default"))) void TestEngineStats(int* issued, int* freed, int* badFrees, int* requests) {
    std::lock_guard lock(g_mutex);
    *issued = g_issued;
    *freed = g_freed;
    *badFrees = g_badFrees;
    *requests = static_cast<int>(g_requests.size());
}

__attribute__((visibility("default"))) const char* TestEngineRequest(int index) {
    std::lock_guard lock(g_mutex);
    return index >= 0 && index < static_cast<int>(g_requests.size()) ? g_requests[static_cast<size_t>(index)].c_str() : nullptr;
}

__attribute__((visibility("default"))) bool TestEngineHolding() {
    std::lock_guard lock(g_mutex);
    return g_holdOpen;
}

__attribute__((visibility("default"))) void TestEngineRelease() {
    {
        std::lock_guard lock(g_mutex);
        g_holdOpen = false;
    }
    g_released.notify_all();
}

}
