// The IStream adapter in the hands of the platform's own COM clients.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "tests/vetch/MemoryStream.h"
#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"

#include <shlwapi.h>
#include <wincodec.h>

namespace {

using namespace vetch::sys::win32::com;
using vetchtest::MemoryStream;
using vetchtest::pattern;

// The threads that have reached a stream.
class ThreadLog {
 public:
  // Records the calling thread under the lock; repeated calls from one thread collapse in the set,
  // so the result lists distinct threads only.
  void note() {
    std::lock_guard<std::mutex> hold(lock_);
    threads_.insert(GetCurrentThreadId());
  }
  // Returns a copy taken under the lock, so the caller can compare it while other threads may
  // still be noting.
  std::set<DWORD> threads() {
    std::lock_guard<std::mutex> hold(lock_);
    return threads_;
  }

 private:
  std::mutex lock_;
  std::set<DWORD> threads_;
};

// Logs the thread of every read, seek and size call before passing it to MemoryStream; write is
// not overridden here, so writes go unlogged.
class ThreadNotingStream : public MemoryStream {
 public:
  ThreadNotingStream(std::vector<std::byte> bytes, std::shared_ptr<ThreadLog> log)
      : MemoryStream(std::move(bytes)), log_(std::move(log)) {}
  std::size_t read(std::span<std::byte> into) override {
    log_->note();
    return MemoryStream::read(into);
  }
  std::uint64_t seek(std::int64_t offset, vetchtest::SeekOrigin origin) override {
    log_->note();
    return MemoryStream::seek(offset, origin);
  }
  std::uint64_t size() override {
    log_->note();
    return MemoryStream::size();
  }

 private:
  // Shared with the test, which reads the log after this stream has been destroyed.
  std::shared_ptr<ThreadLog> log_;
};

// Serves calls that other apartments make into this one until `done` holds.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // The limit is measured once from the start, so time spent dispatching messages counts against
  // it too.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Sleeps up to 10 ms or until any input arrives, then drains the queue: calls into a
    // single-threaded apartment from another apartment arrive as window messages, so without this
    // dispatch the other thread's proxy calls would block.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

// Every test runs with COM started on the test thread and stopped afterwards.
class StreamClients : public testing::Test {
 protected:
  void SetUp() override { startCom(); }
  void TearDown() override { stopCom(); }
};

TEST_F(StreamClients, ShellStreamHelpersReadAKnownPattern) {
  auto memory = std::make_shared<MemoryStream>(pattern(1000));
  const std::weak_ptr<MemoryStream> watch = memory;
  // release() moves the adapter's only reference into a raw pointer, so the test can check the
  // count that the last Release returns.
  IStream* stream = makeObject<COMStream>(std::move(memory)).release();

  ULARGE_INTEGER size{};
  EXPECT_EQ(IStream_Size(stream, &size), S_OK);
  EXPECT_EQ(size.QuadPart, 1000u);
  std::vector<std::byte> bytes(1000);
  EXPECT_EQ(IStream_Read(stream, bytes.data(), 100), S_OK);
  // After the 100-byte read, the reset rewinds to 0 so the next read covers the whole pattern.
  EXPECT_EQ(IStream_Reset(stream), S_OK);
  EXPECT_EQ(IStream_Read(stream, bytes.data(), 1000), S_OK);
  EXPECT_EQ(bytes, pattern(1000));
  // The helper learns of the short read from the count alone.
  EXPECT_TRUE(FAILED(IStream_Read(stream, bytes.data(), 1)));

  // A count of 0 means no helper kept an AddRef, and the adapter, the sole owner of the
  // MemoryStream, is gone with it.
  EXPECT_EQ(stream->Release(), 0u) << "the helpers must hold no reference";
  EXPECT_TRUE(watch.expired());
}

// Marshals the adapter from this single-threaded apartment to a thread in the multithreaded
// apartment, which must use it through a proxy.
TEST_F(StreamClients, MultithreadedApartmentReadsThroughTheSystemProxy) {
  const auto threads = std::make_shared<ThreadLog>();
  auto memory = std::make_shared<ThreadNotingStream>(pattern(300), threads);
  const std::weak_ptr<ThreadNotingStream> watch = memory;
  // Shared with the client thread, which must never outlive what it touches.
  struct Client {
    // Filled by CoMarshalInterThreadInterfaceInStream and consumed by the client thread's
    // unmarshalling call.
    IStream* marshalled = nullptr;
    // Kept only to compare pointers; the client never calls through it.
    const void* adapter = nullptr;
    // Starts as a failure, so a client that never got this far cannot pass the check.
    HRESULT unmarshal = E_FAIL;
    bool throughProxy = false;
    ULARGE_INTEGER end{};
    // Starts as S_OK, so only the error that actually returns through the proxy passes.
    HRESULT badOrigin = S_OK;
    STATSTG stat{};
    // Room for more than the stream holds: the read asks for more.
    std::vector<std::byte> bytes = std::vector<std::byte>(400);
    ULONG read = 0;
    // Atomic because the pump loop on the test thread reads it while the client thread sets it.
    std::atomic<bool> done = false;
  };
  // Shared ownership keeps Client alive for the detached thread even if an ASSERT ends the test
  // early.
  auto client = std::make_shared<Client>();
  {
    // This ComPtr goes out of scope at the brace, leaving the marshalled stream as the adapter's
    // only holder.
    const ComPtr<IStream> adapter = makeObject<COMStream>(memory);
    client->adapter = adapter.get();
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(IStream), adapter.get(), &client->marshalled), S_OK);
  }
  // From here the adapter is the only owner of the ThreadNotingStream.
  memory.reset();
  ASSERT_FALSE(watch.expired()) << "the marshalled reference keeps the adapter";

  std::thread([client] {
    // A thread in the multithreaded apartment cannot call the test thread's object directly, so
    // unmarshalling gives it a proxy.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IStream* proxy = nullptr;
    // This call also releases the marshalled stream, so the client never releases
    // client->marshalled itself.
    client->unmarshal = CoGetInterfaceAndReleaseStream(client->marshalled, __uuidof(IStream),
                                                       reinterpret_cast<void**>(&proxy));
    if (proxy != nullptr) {
      client->throughProxy = proxy != client->adapter;
      LARGE_INTEGER none{};
      proxy->Seek(none, STREAM_SEEK_END, &client->end);
      // 3 is none of the STREAM_SEEK origins; the test checks its error comes back through the
      // proxy unchanged.
      client->badOrigin = proxy->Seek(none, 3, nullptr);
      proxy->Stat(&client->stat, STATFLAG_DEFAULT);
      // Rewinds after the seek to the end, so the read starts at offset 0.
      proxy->Seek(none, STREAM_SEEK_SET, nullptr);
      // Asks for 400 bytes of a 300-byte stream; the count must come back as 300.
      proxy->Read(client->bytes.data(), 400, &client->read);
      // Drops the last reference to the adapter; its destruction runs in the test thread's
      // apartment, which is why the pump also waits for watch to expire.
      proxy->Release();
    }
    CoUninitialize();
    // Set only after CoUninitialize, so the test thread never inspects Client while the client
    // still uses COM.
    client->done = true;
  }).detach();

  ASSERT_TRUE(pumpUntil([&] { return client->done && watch.expired(); }, std::chrono::seconds(20)))
      << "client done: " << client->done << ", adapter destroyed: " << watch.expired();
  EXPECT_EQ(client->unmarshal, S_OK);
  EXPECT_TRUE(client->throughProxy);
  EXPECT_EQ(client->end.QuadPart, 300u);
  EXPECT_EQ(client->badOrigin, STG_E_INVALIDFUNCTION);
  EXPECT_EQ(client->stat.type, DWORD(STGTY_STREAM));
  EXPECT_EQ(client->stat.cbSize.QuadPart, 300u);
  EXPECT_EQ(client->stat.pwcsName, nullptr);
  EXPECT_EQ(client->read, 300u);
  // Trims the 100 bytes of spare room before comparing with the pattern.
  client->bytes.resize(300);
  EXPECT_EQ(client->bytes, pattern(300));
  // Only the test thread's id appears: every stream call was forwarded through the proxy into this
  // apartment.
  EXPECT_EQ(threads->threads(), std::set<DWORD>{GetCurrentThreadId()}) << "the adapter lives in this apartment";
}

// A bottom-up 24-bit BMP of width by height pixels; pixel (x, y) counted from
// the top has the colour colourAt(x, y) as blue, green, red.
std::vector<std::byte> bmpFile(int width, int height, const std::function<std::array<BYTE, 3>(int, int)>& colourAt) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) / 4 * 4 = 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = rowBytes * height;
  file.bfType = 0x4D42;  // "BM"
  // Pixels follow the two headers directly; a 24-bit BI_RGB image has no colour table.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  // For 5 by 3 this is 14 + 40 + 3 * 16 = 102 bytes, value-initialised, so padding bytes stay
  // zero.
  std::vector<std::byte> bytes(file.bfSize);
  std::memcpy(bytes.data(), &file, sizeof file);
  std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
  for (int y = 0; y < height; ++y) {
    // Bottom-up storage: the top row, y = 0, goes into the last row of the file.
    std::byte* row = bytes.data() + file.bfOffBits + (height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) std::memcpy(row + x * 3, colourAt(x, y).data(), 3);
  }
  return bytes;
}

TEST_F(StreamClients, ImagingComponentDecodesAnImageThroughTheAdapter) {
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  // Each pixel gets its own colour, and every value fits in a byte at this size, the largest being
  // 200 + 4 + 2 = 206.
  const auto colourAt = [](int x, int y) {
    return std::array<BYTE, 3>{BYTE(10 * x), BYTE(100 + y), BYTE(200 + x + y)};
  };
  auto memory = std::make_shared<MemoryStream>(bmpFile(kWidth, kHeight, colourAt));
  const std::weak_ptr<MemoryStream> watch = memory;

  ComPtr<IWICImagingFactory> factory;
  ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(factory.put())),
            S_OK);
  ComPtr<IWICBitmapDecoder> decoder;
  {
    // The adapter's ComPtr ends at the brace, so afterwards only the decoder holds the adapter.
    const ComPtr<IStream> adapter = makeObject<COMStream>(std::move(memory));
    ASSERT_EQ(factory->CreateDecoderFromStream(adapter.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                               decoder.put()),
              S_OK);
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  ASSERT_EQ(decoder->GetFrame(0, frame.put()), S_OK);
  UINT width = 0;
  UINT height = 0;
  ASSERT_EQ(frame->GetSize(&width, &height), S_OK);
  EXPECT_EQ(width, UINT(kWidth));
  EXPECT_EQ(height, UINT(kHeight));
  WICPixelFormatGUID format{};
  ASSERT_EQ(frame->GetPixelFormat(&format), S_OK);
  ASSERT_TRUE(guidEquals(format, GUID_WICPixelFormat24bppBGR));
  std::vector<BYTE> pixels(kWidth * 3 * kHeight);
  // A stride of 15 asks for tightly packed rows, so the decoder has to drop the file's row padding
  // and give rows top-down to match colourAt.
  ASSERT_EQ(frame->CopyPixels(nullptr, kWidth * 3, static_cast<UINT>(pixels.size()), pixels.data()), S_OK);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_EQ(0, std::memcmp(&pixels[(y * kWidth + x) * 3], colourAt(x, y).data(), 3)) << x << "," << y;
    }
  }

  // Releases every object that could hold the adapter, so expiry shows that none kept an extra
  // reference.
  frame.reset();
  decoder.reset();
  factory.reset();
  EXPECT_TRUE(watch.expired()) << "the decoder's last Release destroys the adapter";
}

}  // namespace
