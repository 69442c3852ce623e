#include "platform/musickit/HttpRequestReader.h"

#include <QList>

namespace qf {

namespace {

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

bool isTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (!isTokenCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Headers whose second copy could make this server and a proxy or browser disagree on the request.
bool mustBeSingle(const QByteArray& name)
{
    return name == "content-length" || name == "transfer-encoding" || name == "origin" || name == "host";
}

} // namespace

HttpRequestReader::HttpRequestReader(Limits limits) : limits_(limits) {}

HttpRequestReader::State HttpRequestReader::feed(const QByteArray& bytes)
{
    if (state_ != State::reading) {
        return state_;
    }
    buffer_.append(bytes);
    if (!headRead_) {
        const qsizetype end = buffer_.indexOf(headEnd);
        if (end < 0) {
            if (buffer_.size() > limits_.headerBytes) {
                fail(431);
            }
            return state_;
        }
        if (end + headEnd.size() > limits_.headerBytes) {
            fail(431);
            return state_;
        }
        parseHead(buffer_.left(end));
        buffer_.remove(0, end + headEnd.size());
        headRead_ = true;
        if (state_ != State::reading) {
            return state_;
        }
    }
    if (buffer_.size() >= bodyLength_) {
        request_.body = buffer_.left(bodyLength_);
        buffer_.clear();
        state_ = State::complete;
    }
    return state_;
}

void HttpRequestReader::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> requestLine;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QByteArray line = lines[index];
        if (!line.endsWith('\r') && index + 1 < lines.size()) {
            return fail(400);
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (index == 0) {
            requestLine = line.split(' ');
        } else if (!parseHeaderLine(line)) {
            return fail(400);
        }
    }
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/')) {
        return fail(400);
    }
    if (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0") {
        return fail(505);
    }
    request_.method = requestLine[0];
    request_.target = requestLine[1];
    for (const char c : request_.target) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return fail(400);
        }
    }
    if (request_.headers.contains("transfer-encoding")) {
        return fail(501);
    }
    const auto length = request_.headers.constFind("content-length");
    if (length != request_.headers.constEnd()) {
        bool digits = !length->isEmpty() && length->size() <= 18;
        for (const char c : *length) {
            digits = digits && c >= '0' && c <= '9';
        }
        if (!digits) {
            return fail(400);
        }
        bodyLength_ = length->toLongLong();
        if (bodyLength_ > limits_.bodyBytes) {
            return fail(413);
        }
    }
}

bool HttpRequestReader::parseHeaderLine(const QByteArray& line)
{
    // A line folded onto the one before it is obsolete and read differently by different parsers.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        return false;
    }
    const QByteArray name = line.left(colon).toLower();
    if (!isToken(name)) {
        return false;
    }
    const QByteArray value = line.mid(colon + 1).trimmed();
    for (const char c : value) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
            return false;
        }
    }
    if (request_.headers.contains(name)) {
        return !mustBeSingle(name);
    }
    request_.headers.insert(name, value);
    return true;
}

void HttpRequestReader::fail(int status)
{
    state_ = State::failed;
    failureStatus_ = status;
    buffer_.clear();
    request_ = {};
}

} // namespace qf
