// The table of pictures behind the handles, and the screen.
#include "image.h"

#include <memory>

#include "errors.h"

namespace {

// Handle n names pictures[n]; handle 0 is never given out.
std::vector<std::unique_ptr<Image>> pictures(1);
// -1 names no picture: screen_image gives nullptr until set_screen accepts a handle, and again
// after that picture is freed.
int16_t screen_handle = -1;

// Gives the lowest empty slot from 1 up and grows the table only when none is empty: with 1 and 3
// held and 2 freed, the next picture gets 2.
int16_t free_slot() {
  for (std::size_t i = 1; i < pictures.size(); ++i)
    if (!pictures[i]) return static_cast<int16_t>(i);
  pictures.emplace_back();
  return static_cast<int16_t>(pictures.size() - 1);
}

// One size of a picture; for a handle that names none, error 258 and 0.
int picture_size(int16_t handle, int Image::*size) {
  // A pending error yields 0 without raising another.
  if (error_pending()) return 0;
  const Image* image = image_of(handle);
  if (image == nullptr) {
    raise_error(error_invalid_handle);
    return 0;
  }
  return image->*size;
}

}  // namespace

int16_t adopt_image(Image&& image) {
  const int16_t handle = free_slot();
  pictures[handle] = std::make_unique<Image>(std::move(image));
  return handle;
}

int16_t new_image(int width, int height, int /*depth*/) {
  if (error_pending()) return 0;
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return adopt_image(std::move(image));
}

void set_screen(int16_t handle) {
  if (error_pending()) return;
  if (image_of(handle) == nullptr) {
    raise_error(error_invalid_handle);
    return;
  }
  screen_handle = handle;
}

Image* image_of(int16_t handle) {
  // Negative handles, 0, handles past the table and freed slots all give nullptr.
  if (handle <= 0 || static_cast<std::size_t>(handle) >= pictures.size()) return nullptr;
  return pictures[handle].get();
}

Image* screen_image() { return image_of(screen_handle); }

int image_width(int16_t handle) { return picture_size(handle, &Image::width); }

int image_height(int16_t handle) { return picture_size(handle, &Image::height); }

void free_image(int16_t handle) {
  if (image_of(handle) == nullptr) return;
  // The screen is forgotten so that it never names a slot free_slot may hand to another picture.
  if (handle == screen_handle) screen_handle = -1;
  pictures[handle].reset();
}

void free_all_images() {
  pictures.clear();
  // Slot 0 is put back, so the next handle is again 1.
  pictures.resize(1);
  screen_handle = -1;
}
