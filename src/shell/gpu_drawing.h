// Whether the web view can draw on a GPU, which decides how it paints.
#ifndef BROVAN_SHELL_GPU_DRAWING_H_
#define BROVAN_SHELL_GPU_DRAWING_H_

#include <filesystem>

// True when `dri` (the kernel's DRM folder) holds a render node this account
// may open. WebKit draws through one; without it GL is Mesa's software
// rasteriser, and the web view's composited mode then spends several cores
// on every frame: a keystroke took 130-160 ms to reach the screen that way,
// 20-30 ms painted without compositing.
bool has_gpu_render_node(const std::filesystem::path& dri = "/dev/dri");

#endif  // BROVAN_SHELL_GPU_DRAWING_H_
