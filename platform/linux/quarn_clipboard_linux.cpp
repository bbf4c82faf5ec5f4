// Linux: the clipboard without a focused window, through the data-control protocol of wlroots
// compositors and KDE (zwlr_data_control_manager_v1). Quarn opens a Wayland connection of its
// own for it at the first such copy, and serves the text to whoever pastes for as long as the
// selection is Quarn's. libwayland-client is loaded then too: a start on X11 never maps it.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/linux/loaded_library.h"
#include "platform/quarn_clipboard.h"

namespace quarn {

namespace {

// The calls the clipboard makes, and the two interfaces it takes from the library, looked up
// once it is loaded. The header's inline requests would bind the program to the library.
struct Wayland {
    decltype(&::wl_display_connect) display_connect = nullptr;
    decltype(&::wl_display_disconnect) display_disconnect = nullptr;
    decltype(&::wl_display_roundtrip) display_roundtrip = nullptr;
    decltype(&::wl_display_dispatch) display_dispatch = nullptr;
    decltype(&::wl_display_flush) display_flush = nullptr;
    decltype(&::wl_display_get_fd) display_get_fd = nullptr;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags = nullptr;
    decltype(&::wl_proxy_get_version) proxy_get_version = nullptr;
    decltype(&::wl_proxy_add_listener) proxy_add_listener = nullptr;
    decltype(&::wl_proxy_destroy) proxy_destroy = nullptr;
    const wl_interface* registry_interface = nullptr;
    const wl_interface* seat_interface = nullptr;
};

extern const wl_interface* DeviceAndSeat[];

// Loads the library on the first call; nullptr when it is not installed, and no copy is made
// this way.
const Wayland* LoadWayland() {
    static const Wayland* const loaded = []() -> const Wayland* {
        LoadedLibrary library("libwayland-client.so.0");
        static Wayland wayland;
        library.Find(wayland.display_connect, "wl_display_connect");
        library.Find(wayland.display_disconnect, "wl_display_disconnect");
        library.Find(wayland.display_roundtrip, "wl_display_roundtrip");
        library.Find(wayland.display_dispatch, "wl_display_dispatch");
        library.Find(wayland.display_flush, "wl_display_flush");
        library.Find(wayland.display_get_fd, "wl_display_get_fd");
        library.Find(wayland.proxy_marshal_flags, "wl_proxy_marshal_flags");
        library.Find(wayland.proxy_get_version, "wl_proxy_get_version");
        library.Find(wayland.proxy_add_listener, "wl_proxy_add_listener");
        library.Find(wayland.proxy_destroy, "wl_proxy_destroy");
        library.Find(wayland.registry_interface, "wl_registry_interface");
        library.Find(wayland.seat_interface, "wl_seat_interface");
        if (!library.Complete())
            return nullptr;
        DeviceAndSeat[1] = wayland.seat_interface;
        return &wayland;
    }();
    return loaded;
}

// Only after LoadWayland has answered with a library.
const Wayland& Api() {
    return *LoadWayland();
}

// The protocol's interfaces at version 1, as its definition gives them: requests, then events,
// each with its signature and the interfaces of its object arguments.
extern const wl_interface DataControlManager;
extern const wl_interface DataControlDevice;
extern const wl_interface DataControlSource;
extern const wl_interface DataControlOffer;

const wl_interface* SourceType[] = {&DataControlSource};
// The seat's interface is the library's, filled in when it is loaded.
const wl_interface* DeviceAndSeat[] = {&DataControlDevice, nullptr};
const wl_interface* OfferType[] = {&DataControlOffer};
const wl_interface* NoTypes[] = {nullptr, nullptr};

const wl_message ManagerRequests[] = {
    {"create_data_source", "n", SourceType},
    {"get_data_device", "no", DeviceAndSeat},
    {"destroy", "", NoTypes},
};
const wl_message DeviceRequests[] = {
    {"set_selection", "?o", SourceType},
    {"destroy", "", NoTypes},
};
const wl_message DeviceEvents[] = {
    {"data_offer", "n", OfferType},
    {"selection", "?o", OfferType},
    {"finished", "", NoTypes},
};
const wl_message SourceRequests[] = {
    {"offer", "s", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message SourceEvents[] = {
    {"send", "sh", NoTypes},
    {"cancelled", "", NoTypes},
};
const wl_message OfferRequests[] = {
    {"receive", "sh", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_message OfferEvents[] = {
    {"offer", "s", NoTypes},
};

const wl_interface DataControlManager = {
    "zwlr_data_control_manager_v1", 1, 3, ManagerRequests, 0, nullptr};
const wl_interface DataControlDevice = {
    "zwlr_data_control_device_v1", 1, 2, DeviceRequests, 3, DeviceEvents};
const wl_interface DataControlSource = {
    "zwlr_data_control_source_v1", 1, 2, SourceRequests, 2, SourceEvents};
const wl_interface DataControlOffer = {
    "zwlr_data_control_offer_v1", 1, 2, OfferRequests, 1, OfferEvents};

// Request numbers.
constexpr uint32_t ManagerCreateSource = 0;
constexpr uint32_t ManagerGetDevice = 1;
constexpr uint32_t ManagerDestroy = 2;
constexpr uint32_t DeviceSetSelection = 0;
constexpr uint32_t DeviceDestroy = 1;
constexpr uint32_t SourceOffer = 0;
constexpr uint32_t SourceDestroy = 1;
constexpr uint32_t OfferDestroy = 1;
constexpr uint32_t DisplayGetRegistry = 1;
constexpr uint32_t RegistryBind = 0;

// What pasting programs ask for plain text.
constexpr const char* TextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                     "TEXT", "STRING"};

void Destroy(wl_proxy* proxy, uint32_t opcode) {
    if (proxy != nullptr)
        Api().proxy_marshal_flags(proxy, opcode, nullptr, Api().proxy_get_version(proxy),
                                  WL_MARSHAL_FLAG_DESTROY);
}

// A table of handlers, one per event, in the events' order: libwayland takes it as an array of
// functions, which it never writes to.
template <typename Handlers>
void Listen(wl_proxy* proxy, const Handlers& handlers, void* data) {
    Api().proxy_add_listener(proxy, reinterpret_cast<void (**)()>(const_cast<Handlers*>(&handlers)),
                             data);
}

// A text written whole to a pipe; a reader that went away costs the write, not Quarn (SIGPIPE
// is ignored meanwhile).
void WriteAll(int fd, const QByteArray& bytes) {
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    // The reader may have asked for a pipe that does not block; this one waits for it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    sigaction(SIGPIPE, &before, nullptr);
    close(fd);
}

class DataControl final : public QObject {
public:
    explicit DataControl(QObject* parent) : QObject(parent) {}
    ~DataControl() override { Disconnect(); }

    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

    bool Put(const QString& text) {
        if (!Connect())
            return false;
        if (device_ == nullptr) {
            device_ = Request(manager_, ManagerGetDevice, &DataControlDevice, nullptr, seat_);
            Listen(device_, DeviceHandlers, this);
        }
        wl_proxy* source = Request(manager_, ManagerCreateSource, &DataControlSource, nullptr);
        Listen(source, SourceHandlers, this);
        for (const char* type : TextTypes)
            Request(source, SourceOffer, nullptr, type);
        sources_[source] = text.toUtf8();
        Request(device_, DeviceSetSelection, nullptr, source);
        // The compositor's answer to the selection, or its error, before the copy is told done.
        if (Api().display_roundtrip(display_) < 0) {
            Disconnect();
            return false;
        }
        return device_ != nullptr && sources_.count(source) == 1;
    }

private:
    struct RegistryListener {
        void (*global)(void*, wl_proxy*, uint32_t, const char*, uint32_t);
        void (*globalRemove)(void*, wl_proxy*, uint32_t);
    };
    struct DeviceListener {
        void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
        void (*selection)(void*, wl_proxy*, wl_proxy*);
        void (*finished)(void*, wl_proxy*);
    };
    struct SourceListener {
        void (*send)(void*, wl_proxy*, const char*, int32_t);
        void (*cancelled)(void*, wl_proxy*);
    };

    // A request on an object, at the object's version.
    template <typename... Arguments>
    static wl_proxy* Request(wl_proxy* proxy, uint32_t opcode, const wl_interface* made,
                             Arguments... arguments) {
        return Api().proxy_marshal_flags(proxy, opcode, made, Api().proxy_get_version(proxy), 0,
                                         arguments...);
    }

    static const RegistryListener RegistryHandlers;
    static const DeviceListener DeviceHandlers;
    static const SourceListener SourceHandlers;

    bool Connect() {
        if (display_ != nullptr)
            return true;
        if (unavailable_ || LoadWayland() == nullptr)
            return false;
        display_ = Api().display_connect(nullptr);
        if (display_ == nullptr)
            return false;
        registry_ = Request(reinterpret_cast<wl_proxy*>(display_), DisplayGetRegistry,
                            Api().registry_interface, nullptr);
        Listen(registry_, RegistryHandlers, this);
        if (Api().display_roundtrip(display_) < 0 || manager_ == nullptr || seat_ == nullptr) {
            // A compositor without the protocol does not grow one while it runs.
            unavailable_ = manager_ == nullptr;
            Disconnect();
            return false;
        }
        notifier_ =
            new QSocketNotifier(Api().display_get_fd(display_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Dispatch(); });
        return true;
    }

    void Dispatch() {
        if (Api().display_dispatch(display_) < 0) {
            Disconnect();
            return;
        }
        Api().display_flush(display_);
    }

    void Disconnect() {
        delete notifier_;
        notifier_ = nullptr;
        for (const auto& [source, text] : sources_)
            Destroy(source, SourceDestroy);
        sources_.clear();
        Destroy(offer_, OfferDestroy);
        offer_ = nullptr;
        Destroy(device_, DeviceDestroy);
        device_ = nullptr;
        Destroy(manager_, ManagerDestroy);
        manager_ = nullptr;
        if (seat_ != nullptr)
            Api().proxy_destroy(seat_);
        seat_ = nullptr;
        if (registry_ != nullptr)
            Api().proxy_destroy(registry_);
        registry_ = nullptr;
        if (display_ != nullptr)
            Api().display_disconnect(display_);
        display_ = nullptr;
    }

    // Version 1 of the object the registry names; the bind request's new_id also carries the
    // interface's name and version.
    static wl_proxy* Bind(wl_proxy* registry, uint32_t name, const wl_interface* interface) {
        return Api().proxy_marshal_flags(registry, RegistryBind, interface, 1, 0, name,
                                         interface->name, 1u, nullptr);
    }

    static void Global(void* data, wl_proxy* registry, uint32_t name, const char* interface,
                       uint32_t) {
        auto* self = static_cast<DataControl*>(data);
        if (std::strcmp(interface, DataControlManager.name) == 0 && self->manager_ == nullptr)
            self->manager_ = Bind(registry, name, &DataControlManager);
        else if (std::strcmp(interface, Api().seat_interface->name) == 0 && self->seat_ == nullptr)
            self->seat_ = Bind(registry, name, Api().seat_interface);
    }

    static void GlobalGone(void*, wl_proxy*, uint32_t) {}

    static void DataOffer(void*, wl_proxy*, wl_proxy*) {}

    // Whatever is on the clipboard now is offered to Quarn too, which reads none of it.
    static void Selection(void* data, wl_proxy*, wl_proxy* offer) {
        auto* self = static_cast<DataControl*>(data);
        if (self->offer_ != offer)
            Destroy(self->offer_, OfferDestroy);
        self->offer_ = offer;
    }

    // The compositor ended the device (its seat went away): the next copy makes another.
    static void Finished(void* data, wl_proxy* device) {
        auto* self = static_cast<DataControl*>(data);
        Destroy(device, DeviceDestroy);
        if (self->device_ == device)
            self->device_ = nullptr;
    }

    static void Send(void* data, wl_proxy* source, const char*, int32_t fd) {
        auto* self = static_cast<DataControl*>(data);
        const auto found = self->sources_.find(source);
        if (found == self->sources_.end()) {
            close(fd);
            return;
        }
        WriteAll(fd, found->second);
    }

    // Another text took the clipboard.
    static void Cancelled(void* data, wl_proxy* source) {
        auto* self = static_cast<DataControl*>(data);
        self->sources_.erase(source);
        Destroy(source, SourceDestroy);
    }

    wl_display* display_ = nullptr;
    wl_proxy* registry_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* device_ = nullptr;
    wl_proxy* offer_ = nullptr;
    std::map<wl_proxy*, QByteArray> sources_;
    QSocketNotifier* notifier_ = nullptr;
    bool unavailable_ = false;
};

const DataControl::RegistryListener DataControl::RegistryHandlers = {&DataControl::Global,
                                                                     &DataControl::GlobalGone};
const DataControl::DeviceListener DataControl::DeviceHandlers = {
    &DataControl::DataOffer, &DataControl::Selection, &DataControl::Finished};
const DataControl::SourceListener DataControl::SourceHandlers = {&DataControl::Send,
                                                                 &DataControl::Cancelled};

}  // namespace

bool PutOnClipboardFromOutside(const QString& text) {
    // Owned by the application, so that it ends before Qt does.
    static QPointer<DataControl> control;
    if (control == nullptr)
        control = new DataControl(QCoreApplication::instance());
    return control->Put(text);
}

}  // namespace quarn
