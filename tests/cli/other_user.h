// Running kelpie as another user: that user may not be able to enter the
// build folder (a checkout in a private folder), so it runs a copy of the
// program and the libraries beside it from a fresh folder anyone may enter.
#pragma once

#include <string>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace clitest {

class OtherUser {
public:
    // `program` is copied with the lib*.so* files of its folder; `files` is a
    // folder the user must be able to read (the test's images and ports).
    OtherUser(uid_t user, const std::string& program, const std::string& files);

    uid_t Id() const { return user_; }
    const std::string& Program() const { return program_; }
    // Why the user cannot run the copy here; empty when it can.
    const std::string& Problem() const { return problem_; }

private:
    uid_t user_;
    testsupport::TempDir folder_{"/tmp"};
    std::string program_;
    std::string problem_;
};

}  // namespace clitest
