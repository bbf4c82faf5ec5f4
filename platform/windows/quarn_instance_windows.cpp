// Windows: no way yet for a later start to reach the first; each start runs on its own.

#include "platform/quarn_instance_channel.h"

namespace quarn {

namespace {

class NoChannel final : public InstanceChannel {
public:
    bool Serve(SingleInstance*, const QString&, QString* why) override {
        *why = Unavailable();
        return false;
    }
    void Withdraw(const QString&) override {}
    bool Ask(const QString&, int, QString* why) override {
        *why = Unavailable();
        return false;
    }

private:
    static QString Unavailable() { return QStringLiteral("this Quarn was built without D-Bus"); }
};

}  // namespace

std::unique_ptr<InstanceChannel> MakeInstanceChannel(const QString& address) {
    static_cast<void>(address);
    return std::make_unique<NoChannel>();
}

}  // namespace quarn
