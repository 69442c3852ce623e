#pragma once

#include <QByteArray>
#include <QHash>

namespace qf {

// Reads one HTTP/1.x request from the bytes of a connection, within fixed limits, so that a
// loopback server never holds more than a few kilobytes for a peer. Only Content-Length bodies are
// read; a chunked or otherwise encoded body is refused.
class HttpRequestReader {
public:
    struct Limits {
        qsizetype headerBytes = 8 * 1024;
        qsizetype bodyBytes = 16 * 1024;
    };

    struct Request {
        QByteArray method;
        // The request target as sent, query included: "/a/b?c".
        QByteArray target;
        // Names in lower case; a name sent twice keeps its first value.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    enum class State { reading, complete, failed };

    explicit HttpRequestReader(Limits limits);

    // Takes the next bytes of the connection. Once complete or failed, further bytes are ignored
    // (a second, pipelined request is never read).
    State feed(const QByteArray& bytes);

    State state() const { return state_; }
    // True once the request line has arrived and is well formed; its method and target are then
    // in request(), ahead of the headers.
    bool requestLineRead() const { return requestLineRead_; }
    // The request, once complete (its method and target once the request line is read).
    const Request& request() const { return request_; }
    // The status to answer a failed request with: 400, 413, 431, 501 or 505.
    int failureStatus() const { return failureStatus_; }

private:
    void parseRequestLine(const QByteArray& line);
    void parseHead(const QByteArray& head);
    bool parseHeaderLine(const QByteArray& line);
    void fail(int status);

    Limits limits_;
    State state_ = State::reading;
    bool requestLineRead_ = false;
    bool headRead_ = false;
    qsizetype bodyLength_ = 0;
    QByteArray buffer_;
    Request request_;
    int failureStatus_ = 0;
};

} // namespace qf
