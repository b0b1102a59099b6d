/*
 * Builds the body of a multipart upload in memory. A form draws a boundary when constructed; its
 * lists are filled, then BuildBody reads the files, settles the boundary and writes all fields
 * before all files. The boundary may change during that call, so the Content-Type header must take
 * GetBoundary afterwards, as RunPost does.
 */
#include "ipc/http/MultipartFormData.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <stdexcept>

namespace qor {

namespace {

constexpr char kBoundaryPrefix[] = "----CppRestSdkClient";
constexpr char kBoundaryAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// With the 20-character prefix this makes 36 characters, within the 70 that MIME allows for a
// boundary.
constexpr int kBoundaryRandomLength = 16;

// Expects files[i] to hold the contents of form.m_files[i]. Names are searched unencoded, which
// suffices: the boundary starts with "-" and has no "%", so an escape cannot complete one.
bool AnyPartHolds(
    const CMultipartFormData& form, const std::vector<std::string>& files, const std::string& boundary)
{
    for (const auto& [name, value] : form.m_fields) {
        if (name.find(boundary) != std::string::npos || value.find(boundary) != std::string::npos)
            return true;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].find(boundary) != std::string::npos
            || form.m_files[i].first.find(boundary) != std::string::npos
            || form.m_files[i].second.find(boundary) != std::string::npos)
            return true;
    }
    return false;
}

// The leading CRLF belongs to the delimiter and not to the content before it, so part contents
// need no line end of their own.
void AppendDelimiter(std::string& body, const std::string& boundary)
{
    body += "\r\n--";
    body += boundary;
    body += "\r\n";
}

} // namespace

CMultipartFormData::CMultipartFormData()
    : m_boundary(MakeBoundary())
{
}

std::string CMultipartFormData::MakeBoundary()
{
    static std::mutex lock;
    static std::mt19937 generator { std::random_device {}() };
    // sizeof counts the closing NUL: 63 - 2 = 61, the index of the last of the 62 characters.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kBoundaryAlphabet) - 2);
    std::string boundary = kBoundaryPrefix;
    // The generator is shared by all forms, and drawing from it changes its state.
    std::lock_guard<std::mutex> hold(lock);
    for (int i = 0; i < kBoundaryRandomLength; ++i)
        boundary += kBoundaryAlphabet[pick(generator)];
    return boundary;
}

const std::string& CMultipartFormData::BuildBody()
{
    // Texts from an earlier call are dropped, so a call that throws leaves the body empty.
    m_body.clear();
    std::vector<std::future<std::string>> reads;
    reads.reserve(m_files.size());
    for (const auto& file : m_files)
        reads.push_back(std::async(std::launch::async, ReadWholeFile, file.second));
    // Every read is waited for before a failure is passed on, so no task outlives the body.
    std::vector<std::string> contents(reads.size());
    std::exception_ptr failure;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        try {
            contents[i] = reads[i].get();
        } catch (...) {
            // The first failure in list order is kept, whichever read failed first in time.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    while (AnyPartHolds(*this, contents, m_boundary))
        m_boundary = MakeBoundary();

    for (const auto& [name, value] : m_fields) {
        AppendDelimiter(m_body, m_boundary);
        m_body += "Content-Disposition: form-data; name=\"" + EncodeDispositionName(name) + "\"\r\n\r\n";
        m_body += value;
    }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        std::string fileName;
        std::string contentType;
        GetUploadContentType(m_files[i].second, fileName, contentType);
        AppendDelimiter(m_body, m_boundary);
        m_body += "Content-Disposition: form-data; name=\"" + EncodeDispositionName(m_files[i].first)
            + "\"; filename=\"" + EncodeDispositionName(fileName) + "\"\r\n";
        m_body += "Content-Type: " + contentType + "\r\n\r\n";
        m_body += contents[i];
    }
    // The "--" after the boundary marks the end of the form; a form without parts consists of this
    // line alone.
    m_body += "\r\n--" + m_boundary + "--\r\n";
    return m_body;
}

std::string ReadWholeFile(const std::string& path)
{
    // Opened at its end, so that tellg gives the size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("cannot open file " + path + ": " + std::strerror(errno));
    const std::streamoff size = file.tellg();
    if (size < 0)
        throw std::runtime_error("cannot read file " + path);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    // An empty file skips the read; one that has shrunk since it was measured fails here instead
    // of being padded with NULs.
    if (size > 0 && !file.read(bytes.data(), size))
        throw std::runtime_error("cannot read file " + path);
    return bytes;
}

void GetUploadContentType(const std::string& path, std::string& fileName, std::string& contentType)
{
    const std::size_t slash = path.find_last_of("/\\");
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched in the file name only, so a dot in a folder does not count: "v1.2/readme" has no
    // extension.
    const std::size_t dot = fileName.rfind('.');
    contentType = "application/octet-stream";
    if (dot == std::string::npos)
        return;
    std::string extension = fileName.substr(dot + 1);
    // Lowers ASCII letters only, independent of the locale: "JPG" becomes "jpg".
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == "jpg" || extension == "jpeg")
        contentType = "image/jpeg";
    else if (extension == "txt" || extension == "log")
        contentType = "text/plain";
}

std::string EncodeDispositionName(const std::string& name)
{
    std::string encoded;
    encoded.reserve(name.size());
    for (const char c : name) {
        if (c == '"')
            encoded += "%22";
        else if (c == '\r')
            encoded += "%0D";
        else if (c == '\n')
            encoded += "%0A";
        else
            encoded += c;
    }
    return encoded;
}

} // namespace qor
