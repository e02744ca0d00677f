#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace gpscard {

// Listens to the udisks2 service (on the system bus, or on the bus at
// `busAddress`) for block devices that come: a new one (InterfacesAdded,
// a card reader plugged in, a loop device set up) or one whose medium came
// (its Size grows from 0, a card put into a reader). The signals are taken
// while the Qt event loop runs.
class UdisksWatch {
public:
    explicit UdisksWatch(QString busAddress = {});
    ~UdisksWatch();
    UdisksWatch(const UdisksWatch&) = delete;
    UdisksWatch& operator=(const UdisksWatch&) = delete;

    // Subscribes; false when there is no bus to listen on.
    bool Start();
    // The device paths of block devices holding a medium that the service
    // knows now, for what was there before the watch began.
    QStringList Present();
    // The device paths that came since the last call, each once, in order.
    QStringList TakeArrived();

private:
    class Receiver;
    std::unique_ptr<Receiver> receiver_;
};

}  // namespace gpscard
