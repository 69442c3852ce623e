#include "platform/musickit/LoopbackConnectionOwner.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstring>

namespace qf {

namespace {

std::optional<quint32> hexNumber(QByteArrayView text)
{
    bool ok = false;
    const quint32 value = text.toByteArray().toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// The kernel prints each 32-bit word of an address as the number its bytes make in this machine's
// order, so copying the number back gives the bytes as they were.
std::optional<QHostAddress> addressOf(QByteArrayView hex)
{
    if (hex.size() != 8 && hex.size() != 32) {
        return std::nullopt;
    }
    std::array<quint8, 16> bytes{};
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        const std::optional<quint32> value = hexNumber(hex.sliced(word * 8, 8));
        if (!value) {
            return std::nullopt;
        }
        std::memcpy(bytes.data() + word * 4, &*value, 4);
    }
    if (hex.size() == 8) {
        return QHostAddress(qFromBigEndian<quint32>(bytes.data()));
    }
    return QHostAddress(bytes.data());
}

// "ADDRESS:PORT", both in hexadecimal.
std::optional<LoopbackConnectionOwner::Endpoint> endpointOf(QByteArrayView field)
{
    const qsizetype colon = field.indexOf(':');
    if (colon < 0 || field.size() - colon - 1 != 4) {
        return std::nullopt;
    }
    const std::optional<QHostAddress> address = addressOf(field.first(colon));
    const std::optional<quint32> port = hexNumber(field.sliced(colon + 1));
    if (!address || !port) {
        return std::nullopt;
    }
    return LoopbackConnectionOwner::Endpoint{*address, static_cast<quint16>(*port)};
}

bool same(const LoopbackConnectionOwner::Endpoint& a, const LoopbackConnectionOwner::Endpoint& b)
{
    return a.port == b.port && a.address.isEqual(b.address, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

QByteArray LoopbackConnectionOwner::readTables()
{
    QByteArray tables;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile table(QString::fromLatin1(path));
        if (table.open(QIODevice::ReadOnly)) {
            tables += table.readAll();
            tables += '\n';
        }
    }
    return tables;
}

std::vector<LoopbackConnectionOwner::Socket> LoopbackConnectionOwner::parse(QByteArrayView tables)
{
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
    constexpr qsizetype localField = 1;
    constexpr qsizetype remoteField = 2;
    constexpr qsizetype ownerField = 7;
    std::vector<Socket> sockets;
    for (const QByteArray& line : tables.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= ownerField) {
            continue;
        }
        const std::optional<Endpoint> local = endpointOf(fields[localField]);
        const std::optional<Endpoint> remote = endpointOf(fields[remoteField]);
        bool ok = false;
        const uint owner = fields[ownerField].toUInt(&ok, 10);
        if (local && remote && ok) {
            sockets.push_back({*local, *remote, static_cast<uid_t>(owner)});
        }
    }
    return sockets;
}

std::optional<uid_t> LoopbackConnectionOwner::ownerOf(const std::vector<Socket>& sockets, const Endpoint& client,
                                                      const Endpoint& server)
{
    for (const Socket& socket : sockets) {
        if (same(socket.local, client) && same(socket.remote, server)) {
            return socket.owner;
        }
    }
    return std::nullopt;
}

} // namespace qf
