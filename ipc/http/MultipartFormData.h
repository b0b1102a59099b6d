// The body of an HTTP upload in the multipart/form-data form (RFC 7578): named text fields and
// named files, with a boundary that occurs in none of the parts. Names, values and paths are
// 8-bit texts (UTF-8); file contents are copied byte for byte.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qor {

class CMultipartFormData {
public:
    // Empty lists and body, a new boundary.
    CMultipartFormData();

    // Appended to directly by the upload worker, in the order the parts are sent.
    std::vector<std::pair<std::string, std::string>> m_fields; // (name, value)
    std::vector<std::pair<std::string, std::string>> m_files; // (name, path)

    const std::string& GetBoundary() const { return m_boundary; }
    const std::string& GetBody() const { return m_body; }

    // Reads the files (concurrently, one task per file) and assembles the body; the boundary
    // is drawn anew until no part holds it. Throws std::runtime_error naming the file when a
    // file cannot be read.
    const std::string& BuildBody();

    // "----CppRestSdkClient" and 16 characters of [0-9a-zA-Z], from a generator seeded once per
    // process from std::random_device. Any thread.
    static std::string MakeBoundary();

private:
    std::string m_boundary;
    std::string m_body;
};

// The whole file; throws std::runtime_error when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// The file name of a path (after its last "/" or "\") and the content type by its extension:
// "image/jpeg" for jpg and jpeg, "text/plain" for txt and log, else "application/octet-stream".
void GetUploadContentType(const std::string& path, std::string& fileName, std::string& contentType);

// A field or file name for a Content-Disposition parameter: double quote, CR and LF become
// %22, %0D and %0A, so a name can never end its quoted text or its header line.
std::string EncodeDispositionName(const std::string& name);

} // namespace qor
