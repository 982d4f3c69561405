#include "platform/host/fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIBER_ASAN 1
#endif
#endif
#ifdef FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace pc {

struct Fiber::Context {
  ucontext_t caller{};
  ucontext_t body{};
  void* stack = nullptr;
  size_t stackBytes = 0;
  std::function<void()> run;
  bool running = false;
  // The caller's stack as the sanitizer knows it, learnt at the first switch.
  const void* callerStack = nullptr;
  size_t callerStackBytes = 0;
  void* fakeStack = nullptr;  // the sanitizer's, of the side that switched away
};

namespace {

// Before a switch: which stack comes next; null save for a side that never
// comes back (the body's end).
void leaving(void** save, const void* toStack, size_t toBytes) {
#ifdef FIBER_ASAN
  __sanitizer_start_switch_fiber(save, toStack, toBytes);
#else
  (void)save, (void)toStack, (void)toBytes;
#endif
}

// After a switch, on the side that now runs.
void arrived(void* save, const void** fromStack, size_t* fromBytes) {
#ifdef FIBER_ASAN
  __sanitizer_finish_switch_fiber(save, fromStack, fromBytes);
#else
  (void)save, (void)fromStack, (void)fromBytes;
#endif
}

// makecontext passes int arguments only: the context as two halves.
void entry(unsigned high, unsigned low) {
  auto* c = reinterpret_cast<Fiber::Context*>((static_cast<uintptr_t>(high) << 32) | low);
  arrived(nullptr, &c->callerStack, &c->callerStackBytes);
  c->run();
  c->running = false;
  leaving(nullptr, c->callerStack, c->callerStackBytes);
  swapcontext(&c->body, &c->caller);
  std::abort();  // a body that has returned is never resumed
}

}  // namespace

Fiber::Fiber(size_t stackBytes) : c_(std::make_unique<Context>()) {
  // Pages are only taken as the body's stack reaches them; below it, a page
  // that stops a stack overflow where a thread's would stop.
  const size_t guard = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* area = ::mmap(nullptr, guard + stackBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (area == MAP_FAILED || ::mprotect(area, guard, PROT_NONE) != 0) std::abort();
  c_->stack = static_cast<char*>(area) + guard;
  c_->stackBytes = stackBytes;
}

Fiber::~Fiber() {
  const size_t guard = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  ::munmap(static_cast<char*>(c_->stack) - guard, guard + c_->stackBytes);
}

void Fiber::start(std::function<void()> body) {
  if (c_->running) std::abort();
  c_->run = std::move(body);
  getcontext(&c_->body);
  c_->body.uc_stack.ss_sp = c_->stack;
  c_->body.uc_stack.ss_size = c_->stackBytes;
  c_->body.uc_link = nullptr;
  const auto address = reinterpret_cast<uintptr_t>(c_.get());
  makecontext(&c_->body, reinterpret_cast<void (*)()>(entry), 2,
              static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
  c_->running = true;
}

void Fiber::resume() {
  if (!c_->running) return;
  void* save = nullptr;
  leaving(&save, c_->stack, c_->stackBytes);
  swapcontext(&c_->caller, &c_->body);
  arrived(save, nullptr, nullptr);
}

void Fiber::yield() {
  leaving(&c_->fakeStack, c_->callerStack, c_->callerStackBytes);
  swapcontext(&c_->body, &c_->caller);
  arrived(c_->fakeStack, &c_->callerStack, &c_->callerStackBytes);
}

bool Fiber::running() const {
  return c_->running;
}

}  // namespace pc
