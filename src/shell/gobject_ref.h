// One owner for a GObject reference, and one for a top-level GTK window.
#ifndef BROVAN_SHELL_GOBJECT_REF_H_
#define BROVAN_SHELL_GOBJECT_REF_H_

#include <gtk/gtk.h>

#include <utility>

template <typename T>
class GObjectRef {
 public:
  explicit GObjectRef(T* p = nullptr) : p_(p) {}
  ~GObjectRef() { reset(); }
  GObjectRef(GObjectRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (p_) g_object_unref(p_);
    p_ = nullptr;
  }

 private:
  T* p_;
};

// A top-level window is GTK's until it is destroyed: destroyed with its
// owner unless it was destroyed first (forget() says so).
class ToplevelWindow {
 public:
  ToplevelWindow() = default;
  ~ToplevelWindow() {
    if (w_) gtk_widget_destroy(w_);
  }
  ToplevelWindow(const ToplevelWindow&) = delete;
  ToplevelWindow& operator=(const ToplevelWindow&) = delete;
  void own(GtkWidget* w) { w_ = w; }
  void forget() { w_ = nullptr; }
  GtkWidget* get() const { return w_; }

 private:
  GtkWidget* w_ = nullptr;
};

#endif  // BROVAN_SHELL_GOBJECT_REF_H_
