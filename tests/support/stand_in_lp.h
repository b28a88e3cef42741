#pragma once

#include <optional>
#include <string>

namespace kelpin::test {

// A stand-in for the print spooler command `lp`, first on PATH while the
// object lives; the destructor puts PATH back. It keeps its script and what
// it records in the directory "stand-in-lp" of the current directory, so make
// a test::TemporaryDirectory{test::asCurrentDirectory} first.
class StandInLp {
public:
    enum class Behaviour {
        Prints,      // copies its input to a file, see received()
        Fails,       // reads all its input, then exits with status 1
        IsKilled,    // reads all its input, then dies of SIGTERM
        StopsEarly,  // reads 16 bytes, then exits with status 0
        Missing,     // there is no lp on PATH at all
    };

    explicit StandInLp(Behaviour behaviour);
    ~StandInLp();
    StandInLp(const StandInLp&) = delete;
    StandInLp& operator=(const StandInLp&) = delete;

    // For Prints: the bytes it has received; its arguments, one a line; and
    // where its standard output and error led, one a line.
    std::string received() const;
    std::string arguments() const;
    std::string outputs() const;

private:
    std::string directory_;
    std::optional<std::string> previousPath_;
};

}  // namespace kelpin::test
