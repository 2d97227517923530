/*
 * Tests the COM helpers: objects built on Implements<> with makeObject, their reference counts,
 * QueryInterface, fixed IDispatch answers and destruction, plus guidEquals and runDestructors on
 * their own. Probe and its variants record into a Destructions how often and in which order their
 * destructors ran, so a test can see that only the last Release destroys. The fixture starts COM
 * before each test and stops it after. Several tests take the object out of its ComPtr and drive
 * the count by hand from one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vetch/sys/win32/com/Core.h"
#include "vetch/sys/win32/com/Init.h"

namespace {

using namespace vetch::sys::win32::com;

// {6B0C4D1E-2F3A-4B5C-8D9E-A0B1C2D3E4F5}
constexpr CLSID kProbeClass = {0x6b0c4d1e, 0x2f3a, 0x4b5c, {0x8d, 0x9e, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}};

// count is atomic because the many-thread test may destroy the object on any thread. order is
// written only in single-threaded tests.
struct Destructions {
  std::atomic<int> count = 0;
  std::vector<std::string> order;
};

// One listed interface that does not derive from IDispatch.
class Probe : public Implements<IPersist> {
 public:
  explicit Probe(Destructions& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) noexcept override {
    *id = kProbeClass;
    return S_OK;
  }

 protected:
  // With a protected destructor, code outside the class family cannot delete a Probe directly.
  // Destruction has to come through the final Release.
  ~Probe() override {
    ++log_.count;
    log_.order.push_back("Probe");
  }
  Destructions& log_;
};

class DerivedProbe final : public Probe {
 public:
  DerivedProbe(Destructions& log, bool touchesItselfWhileDying) : Probe(log), touches_(touchesItselfWhileDying) {}

 private:
  // When touches_ is set, the destructor takes and drops a reference while the object dies. The
  // test expects this not to start a second destruction.
  ~DerivedProbe() override {
    log_.order.push_back("DerivedProbe");
    if (touches_) {
      AddRef();
      Release();
    }
  }
  bool touches_;
};

// IDispatch listed second, so IUnknown and IDispatch lead to different pointers.
class DispatchProbe final : public Implements<IPersist, IDispatch> {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) noexcept override {
    *id = kProbeClass;
    return S_OK;
  }

 private:
  ~DispatchProbe() override = default;
};

// Reads the current count without changing it: Release returns the count after its decrement. For
// example, a count of 1 goes to 2 on AddRef and back to 1, which is returned.
ULONG referenceCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

class ComObject : public testing::Test {
 protected:
  void SetUp() override { startCom(); }
  void TearDown() override { stopCom(); }
};

TEST_F(ComObject, CountStartsAtOneAndTheLastReleaseDestroysOnce) {
  Destructions log;
  IPersist* object = makeObject<Probe>(log).release();
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->AddRef(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(log.count, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(log.count, 1);
}

TEST_F(ComObject, QueryInterface) {
  Destructions log;
  const ComPtr<Probe> single = makeObject<Probe>(log);
  const ComPtr<DispatchProbe> dual = makeObject<DispatchProbe>();
  IUnknown* const singlePersist = static_cast<IPersist*>(single.get());
  IUnknown* const dualPersist = static_cast<IPersist*>(dual.get());
  IUnknown* const dualDispatch = static_cast<IDispatch*>(dual.get());
  // The cases below need these pointers to differ, or they could not tell which interface an
  // IUnknown query returns.
  ASSERT_NE(dualPersist, dualDispatch);

  const struct {
    const char* what;
    IUnknown* object;
    GUID iid;
    HRESULT result;
    IUnknown* pointer;
  } cases[] = {
      {"IUnknown of one interface", singlePersist, __uuidof(IUnknown), S_OK, singlePersist},
      {"the listed interface", singlePersist, __uuidof(IPersist), S_OK, singlePersist},
      {"IDispatch, not listed", singlePersist, __uuidof(IDispatch), E_NOINTERFACE, nullptr},
      {"an interface derived from the listed one", singlePersist, __uuidof(IPersistStream), E_NOINTERFACE, nullptr},
      {"another interface", singlePersist, __uuidof(IStream), E_NOINTERFACE, nullptr},
      {"IUnknown of two: the first listed", dualDispatch, __uuidof(IUnknown), S_OK, dualPersist},
      {"IDispatch when listed", dualPersist, __uuidof(IDispatch), S_OK, dualDispatch},
      {"the other listed interface", dualDispatch, __uuidof(IPersist), S_OK, dualPersist},
  };
  // result starts at a non-null value so a failing query is seen to write null. A successful query
  // must add exactly one reference, which is dropped again so every case starts from the same
  // count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ULONG before = referenceCount(c.object);
    void* result = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(c.object->QueryInterface(c.iid, &result), c.result);
    EXPECT_EQ(result, c.pointer);
    EXPECT_EQ(referenceCount(c.object), before + (c.pointer != nullptr ? 1 : 0));
    if (c.pointer != nullptr) c.pointer->Release();
  }
  // A null out-pointer gives E_POINTER and leaves the count at one, the reference that single
  // holds.
  EXPECT_EQ(singlePersist->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
  EXPECT_EQ(referenceCount(singlePersist), 1u);
}

TEST_F(ComObject, FixedDispatchAnswers) {
  const ComPtr<DispatchProbe> object = makeObject<DispatchProbe>();
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(&dispatch)), S_OK);
  const ComPtr<IDispatch> owner(dispatch);

  // Every output starts at a non-zero value to show which calls write it. GetTypeInfoCount sets 0
  // and GetTypeInfo sets null. GetIDsOfNames and Invoke leave id, result and argumentError as they
  // were.
  UINT count = 7;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dispatch->GetTypeInfoCount(nullptr), E_NOTIMPL);

  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1234);
  EXPECT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);

  wchar_t name[] = L"Navigate";
  LPOLESTR names[] = {name};
  DISPID id = 42;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, 42);

  DISPPARAMS none{};
  VARIANT result;
  VariantInit(&result);
  result.vt = VT_I4;
  result.lVal = 42;
  UINT argumentError = 42;
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr,
                             &argumentError),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  EXPECT_EQ(argumentError, 42u);
}

TEST_F(ComObject, FinalReleaseRunsTheDerivedDestructorFirstAndEachOnce) {
  for (const bool touchesItself : {false, true}) {
    SCOPED_TRACE(touchesItself ? "the destructor takes and drops a reference" : "plain destructor");
    Destructions log;
    IPersist* object = makeObject<DerivedProbe>(log, touchesItself).release();
    // One Release from one must destroy the object: the derived destructor runs first, and the
    // count is one even when the destructor touched the count itself.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(log.order, (std::vector<std::string>{"DerivedProbe", "Probe"}));
    EXPECT_EQ(log.count, 1);
  }
}

TEST_F(ComObject, ReleaseFromManyThreadsDestroysExactlyOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 100;
  // Threads are costly to start under Wine: the same ones race in every
  // round, each spinning until the round opens so that they release together.
  IPersist* object = nullptr;
  // open holds the round the threads may run, -1 before the first. Each round the main thread
  // resets the counters, then makes an object and gives it kThreads references: one from
  // makeObject and seven from AddRef. Only then does it open the round, so each thread drops one
  // reference and exactly one Release must return zero. Waiting on finished keeps destructions
  // alive until every thread is done with the object.
  std::atomic<int> open = -1;
  std::atomic<int> finished = 0;
  std::atomic<int> zeros = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        while (open.load() != round) std::this_thread::yield();
        if (object->Release() == 0) ++zeros;
        ++finished;
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    Destructions destructions;
    zeros = 0;
    finished = 0;
    object = makeObject<Probe>(destructions).release();
    for (int i = 1; i < kThreads; ++i) object->AddRef();
    open = round;
    while (finished.load() != kThreads) std::this_thread::yield();
    EXPECT_EQ(zeros, 1) << "round " << round;
    EXPECT_EQ(destructions.count, 1) << "round " << round;
  }
  for (std::thread& thread : threads) thread.join();
}

// Each case flips one bit of one field. Both argument orders are checked, so neither side can hide
// a field.
TEST(GuidEquals, EveryFieldCounts) {
  constexpr GUID base = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00}};
  struct Case {
    const char* what;
    GUID other;
    bool equal;
  };
  std::vector<Case> cases = {{"same", base, true}};
  GUID changed = base;
  changed.Data1 ^= 1;
  cases.push_back({"Data1", changed, false});
  changed = base;
  changed.Data2 ^= 1;
  cases.push_back({"Data2", changed, false});
  changed = base;
  changed.Data3 ^= 1;
  cases.push_back({"Data3", changed, false});
  changed = base;
  changed.Data4[0] ^= 1;
  cases.push_back({"first Data4 byte", changed, false});
  changed = base;
  changed.Data4[7] ^= 1;
  cases.push_back({"last Data4 byte", changed, false});
  for (const Case& c : cases) {
    EXPECT_EQ(guidEquals(base, c.other), c.equal) << c.what;
    EXPECT_EQ(guidEquals(c.other, base), c.equal) << c.what;
  }
}

TEST(RunDestructors, RunsTheChainWithoutFreeingAndHandsBackTheObject) {
  struct Base {
    std::vector<std::string>* order;
    virtual ~Base() { order->push_back("Base"); }
  };
  struct Derived : Base {
    ~Derived() override { order->push_back("Derived"); }
  };
  // A null pointer is handed back unchanged.
  EXPECT_EQ(runDestructors(static_cast<Base*>(nullptr)), nullptr);

  std::vector<std::string> order;
  // The object lives in a local array through placement new, not on the heap. runDestructors must
  // run Derived's then Base's destructor and return the same pointer without freeing the storage.
  alignas(Derived) unsigned char storage[sizeof(Derived)];
  Base* object = new (storage) Derived;
  object->order = &order;
  EXPECT_EQ(runDestructors(object), object);
  EXPECT_EQ(order, (std::vector<std::string>{"Derived", "Base"}));
}

}  // namespace
