// Changes to image files made from outside, through inotify: a write (a
// table put there by sfdisk, a dd), a truncate that resizes, a chmod that
// write-protects, the file removed, renamed or made anew. Each image is
// watched itself and through its folder (for a file that goes and comes
// back under the same name). Closing a file that was only opened is no
// change: the program's own reads open images read-write and would
// otherwise announce themselves.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zt {

class ImageWatch {
 public:
  ImageWatch();
  ~ImageWatch();
  ImageWatch(const ImageWatch&) = delete;
  ImageWatch& operator=(const ImageWatch&) = delete;

  // Watches exactly these image files from now on (and forgets others
  // watched before); a path that does not exist now is watched through its
  // folder. Events already waiting about these paths still count.
  void Watch(const std::vector<std::string>& imagePaths);
  // Readable when events wait; -1 when inotify is unavailable.
  int Fd() const { return m_fd; }
  // Reads every event waiting now, without blocking; whether any was about
  // a watched image (a full queue counts as one).
  bool ReadPending();

 private:
  void Clear();

  int m_fd = -1;
  std::vector<std::string> m_images;
  // watch descriptor -> the image it watches, or (folder) "" for any image in it
  std::map<int, std::string> m_files;
  std::map<int, std::string> m_folders;  // watch descriptor -> folder path
};

}  // namespace zt
