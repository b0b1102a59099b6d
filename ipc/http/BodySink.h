// A response body's way out of the HTTP library as it arrives: a write-only stream buffer that
// hands every piece to a consumer (a file, a bounded text buffer) before the library reads on.
// The library waits for each write to complete before it reads the next piece from the
// connection, so a consumer that is slower than the network holds the reading back instead of
// letting the body pile up in memory. A consumer's exception fails the request with its
// message. Part of the HTTP module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <cpprest/astreambuf.h>

namespace qor {

class CBodySink final : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
public:
    using Consumer = std::function<void(const std::uint8_t* data, std::size_t size)>;

    // The library's handle on a new sink with its consumer.
    static std::shared_ptr<CBodySink> Make(Consumer consumer)
    {
        return std::shared_ptr<CBodySink>(new CBodySink(std::move(consumer)));
    }

    // The worker is done with the body: the consumer is dropped (after a write under way has
    // ended), and a later write from the library fails. The library may hold the sink longer
    // than the worker lives. Any thread.
    void Detach()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_consumer = nullptr;
    }

    bool can_seek() const override { return false; }
    bool has_size() const override { return false; }
    std::size_t buffer_size(std::ios_base::openmode) const override { return 0; }
    void set_buffer_size(std::size_t, std::ios_base::openmode) override { }
    std::size_t in_avail() const override { return 0; }
    pos_type getpos(std::ios_base::openmode) const override { return static_cast<pos_type>(traits::eof()); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override
    {
        return static_cast<pos_type>(traits::eof());
    }
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override
    {
        return static_cast<pos_type>(traits::eof());
    }
    bool acquire(std::uint8_t*& ptr, std::size_t& count) override
    {
        ptr = nullptr;
        count = 0;
        return false;
    }
    void release(std::uint8_t*, std::size_t) override { }

protected:
    pplx::task<int_type> _putc(std::uint8_t ch) override
    {
        return Consume(&ch, 1).then([ch](std::size_t) { return static_cast<int_type>(ch); });
    }
    pplx::task<std::size_t> _putn(const std::uint8_t* ptr, std::size_t count) override
    {
        return Consume(ptr, count);
    }
    pplx::task<int_type> _bumpc() override { return pplx::task_from_result<int_type>(traits::eof()); }
    int_type _sbumpc() override { return traits::eof(); }
    pplx::task<int_type> _getc() override { return pplx::task_from_result<int_type>(traits::eof()); }
    int_type _sgetc() override { return traits::eof(); }
    pplx::task<int_type> _nextc() override { return pplx::task_from_result<int_type>(traits::eof()); }
    pplx::task<int_type> _ungetc() override { return pplx::task_from_result<int_type>(traits::eof()); }
    pplx::task<std::size_t> _getn(std::uint8_t*, std::size_t) override
    {
        return pplx::task_from_result<std::size_t>(0);
    }
    std::size_t _scopy(std::uint8_t*, std::size_t) override { return 0; }
    pplx::task<bool> _sync() override { return pplx::task_from_result(true); }
    std::uint8_t* _alloc(std::size_t) override { return nullptr; }
    void _commit(std::size_t) override { }

private:
    explicit CBodySink(Consumer consumer)
        : streambuf_state_manager<std::uint8_t>(std::ios_base::out)
        , m_consumer(std::move(consumer))
    {
    }

    // The write completes once the consumer has taken the piece (on the library's thread).
    pplx::task<std::size_t> Consume(const std::uint8_t* data, std::size_t size)
    {
        try {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_consumer)
                throw std::runtime_error("the request has ended");
            m_consumer(data, size);
        } catch (...) {
            return pplx::task_from_exception<std::size_t>(std::current_exception());
        }
        return pplx::task_from_result(size);
    }

    std::mutex m_lock;
    Consumer m_consumer;
};

} // namespace qor
