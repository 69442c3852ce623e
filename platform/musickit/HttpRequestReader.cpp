/*
 * Reads one HTTP/1.0 or 1.1 request from bytes fed in any chunks. The request line is parsed once
 * its line end arrives, the head once the blank line after it does, and the body once the buffer
 * holds the declared content length. Any fault records an error status and clears the buffer and
 * request. Complete and failed are both final.
 */
#include "platform/musickit/HttpRequestReader.h"

#include <QList>

namespace qf {

namespace {

// The blank line that ends the head.
const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

bool isTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // The punctuation allowed in a token besides letters and digits.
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
    // Bytes fed after completion or failure are ignored.
    if (state_ != State::reading) {
        return state_;
    }
    buffer_.append(bytes);
    if (!requestLineRead_) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            if (buffer_.size() > limits_.headerBytes) {
                fail(431);
            }
            return state_;
        }
        // A bare "\n" or an empty first line fails with 400, e.g. "GET / HTTP/1.1\n".
        if (end == 0 || buffer_[end - 1] != '\r') {
            fail(400);
            return state_;
        }
        // The "\r" is dropped. The request line stays in the buffer, so the header limit counts it
        // with the headers.
        parseRequestLine(buffer_.left(end - 1));
        if (state_ != State::reading) {
            return state_;
        }
        requestLineRead_ = true;
    }
    if (!headRead_) {
        const qsizetype end = buffer_.indexOf(headEnd);
        if (end < 0) {
            if (buffer_.size() > limits_.headerBytes) {
                fail(431);
            }
            return state_;
        }
        // A head that arrives whole in one large chunk is still held to the limit.
        if (end + headEnd.size() > limits_.headerBytes) {
            fail(431);
            return state_;
        }
        parseHead(buffer_.left(end));
        // What follows the blank line is the start of the body.
        buffer_.remove(0, end + headEnd.size());
        headRead_ = true;
        if (state_ != State::reading) {
            return state_;
        }
    }
    // Bytes past the declared length are cleared with the buffer, not kept for a later request.
    if (buffer_.size() >= bodyLength_) {
        request_.body = buffer_.left(bodyLength_);
        buffer_.clear();
        state_ = State::complete;
    }
    return state_;
}

void HttpRequestReader::parseRequestLine(const QByteArray& line)
{
    // Split on single spaces, so "GET  / HTTP/1.1" yields four parts and fails.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/')) {
        return fail(400);
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        return fail(505);
    }
    for (const char c : parts[1]) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return fail(400);
        }
    }
    request_.method = parts[0];
    request_.target = parts[1];
}

void HttpRequestReader::parseHead(const QByteArray& head)
{
    // The request line, the first, is read already.
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        QByteArray line = lines[index];
        // The head ends before the blank line, so only its last line lacks "\r".
        if (!line.endsWith('\r') && index + 1 < lines.size()) {
            return fail(400);
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!parseHeaderLine(line)) {
            return fail(400);
        }
    }
    // Every transfer encoding is refused, so the body length comes only from content-length.
    if (request_.headers.contains("transfer-encoding")) {
        return fail(501);
    }
    const auto length = request_.headers.constFind("content-length");
    if (length != request_.headers.constEnd()) {
        // At most 18 digits keeps the value below 10^18, inside a 64-bit signed integer.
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
    // Lowercased so a header is found whatever its case.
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
        // A repeat of most headers is accepted and the first value kept. A repeat of a single-only
        // header fails the request with 400.
        return !mustBeSingle(name);
    }
    request_.headers.insert(name, value);
    return true;
}

void HttpRequestReader::fail(int status)
{
    // The partial request is cleared so that no half-read request remains.
    state_ = State::failed;
    failureStatus_ = status;
    buffer_.clear();
    request_ = {};
}

} // namespace qf
