#pragma once
// A generated job as a delivery lane sees it: its number, and its delivery
// step with the write-back that follows.
namespace zz {

class LaneJob {
public:
    virtual ~LaneJob() = default;
    virtual int JobId() const = 0;
    // The delivery step and the write-back of its outcome. Never throws;
    // false when the write-back failed: the job keeps its state, and nothing
    // more may be started until it is written.
    virtual bool Deliver() = 0;
};

}  // namespace zz
