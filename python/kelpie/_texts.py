"""Made by texts_for_python from the program's own texts: do not edit."""

# code: (name, (update English, update Chinese), (dump English, dump Chinese))
RESULTS = {
    9: ("ResultCloseFailed", ("Adapter release error", "\u9002\u914d\u5668\u91ca\u653e\u9519\u8bef"), ("Adapter release error", "\u9002\u914d\u5668\u91ca\u653e\u9519\u8bef")),
    101: ("ResultPass", ("Pass", "\u6210\u529f"), ("Pass", "\u6210\u529f")),
    102: ("ResultComOpenFailed", ("Opten COM error", "\u5f00\u542fCOM\u9519\u8bef"), ("Opten COM error", "\u5f00\u542fCOM\u9519\u8bef")),
    103: ("ResultStopped", ("Stop", "\u505c\u6b62"), ("Stop", "\u505c\u6b62")),
    104: ("ResultNoDevice", ("Not find device", "\u627e\u4e0d\u5230\u88c5\u7f6e"), ("Not find device", "\u627e\u4e0d\u5230\u88c5\u7f6e")),
    105: ("ResultCustomerId", ("CustomerID error", "CustomerID\u9519\u8bef"), ("CustomerID error", "CustomerID\u9519\u8bef")),
    106: ("ResultDeviceId", ("DeviceID error", "DeviceID\u9519\u8bef"), ("DeviceID error", "DeviceID\u9519\u8bef")),
    107: ("ResultBaudTooHigh", ("BaudRate too large", "\u6ce2\u7279\u7387\u592a\u9ad8"), ("BaudRate too large", "\u6ce2\u7279\u7387\u592a\u9ad8")),
    108: ("ResultSyncFailed", ("Set sync error", "\u8bbe\u5b9a\u540c\u6b65\u9519\u8bef"), ("Set sync error", "\u8bbe\u5b9a\u540c\u6b65\u9519\u8bef")),
    109: ("ResultLockFailed", ("Write OR error", "\u5199\u5165OR\u9519\u8bef"), ("Write OR error", "\u5199\u5165OR\u9519\u8bef")),
    110: ("ResultEraseFailed", ("Erase error", "\u64e6\u9664\u9519\u8bef"), ("Erase error", "\u64e6\u9664\u9519\u8bef")),
    111: ("ResultRegisterFailed", ("Register error", "\u5199\u5165\u9009\u9879\u9519\u8bef"), ("Register error", "\u5199\u5165\u9009\u9879\u9519\u8bef")),
    112: ("ResultProgramFailed", ("Program error", "\u70e7\u5f55\u9519\u8bef"), ("Program error", "\u70e7\u5f55\u9519\u8bef")),
    113: ("ResultInfoFailed", ("Fail", "\u5931\u8d25"), ("Fail", "\u5931\u8d25")),
    114: ("ResultResetFailed", ("Reset error", "\u91cd\u7f6e\u9519\u8bef"), ("Reset error", "\u91cd\u7f6e\u9519\u8bef")),
    115: ("ResultSetProtectFailed", ("Set Protect error", "\u8bbe\u7f6e\u4fdd\u62a4\u9519\u8bef"), ("Set Protect error", "\u8bbe\u7f6e\u4fdd\u62a4\u9519\u8bef")),
    116: ("ResultClearProtectFailed", ("Clear Protect error", "\u89e3\u9664\u4fdd\u8b77\u9519\u8bef"), ("Clear Protect error", "\u89e3\u9664\u4fdd\u8b77\u9519\u8bef")),
    117: ("ResultOldBoot", ("Boot code too old", "\u542f\u52a8\u4ee3\u7801\u7248\u672c\u8fc7\u65e7"), ("Boot code too old", "\u542f\u52a8\u4ee3\u7801\u7248\u672c\u8fc7\u65e7")),
    118: ("ResultVerifyFailed", ("Verify error", "\u6821\u9a8c\u9519\u8bef"), ("Verify error", "\u6821\u9a8c\u9519\u8bef")),
    119: ("ResultBusy", ("In use by another job", "\u6b63\u88ab\u53e6\u4e00\u4efb\u52a1\u4f7f\u7528"), ("In use by another job", "\u6b63\u88ab\u53e6\u4e00\u4efb\u52a1\u4f7f\u7528")),
    120: ("ResultNotOffered", ("Not offered by this part's boot ROM", "\u8be5\u82af\u7247\u7684 Boot ROM \u4e0d\u63d0\u4f9b\u6b64\u529f\u80fd"), ("Not offered by this part's boot ROM", "\u8be5\u82af\u7247\u7684 Boot ROM \u4e0d\u63d0\u4f9b\u6b64\u529f\u80fd")),
    121: ("ResultReadProtected", ("Read protected", "\u82af\u7247\u5df2\u8bfb\u4fdd\u62a4"), ("Read protected", "\u82af\u7247\u5df2\u8bfb\u4fdd\u62a4")),
    122: ("ResultLoaderTooOld", ("Loader too old for this command", "\u52a0\u8f7d\u7a0b\u5e8f\u7248\u672c\u8fc7\u65e7\uff0c\u4e0d\u652f\u6301\u6b64\u547d\u4ee4"), ("Loader too old for this command", "\u52a0\u8f7d\u7a0b\u5e8f\u7248\u672c\u8fc7\u65e7\uff0c\u4e0d\u652f\u6301\u6b64\u547d\u4ee4")),
    123: ("ResultReadFailed", ("Read error", "\u8bfb\u53d6\u9519\u8bef"), ("Read error", "\u8bfb\u53d6\u9519\u8bef")),
}

# step: its name; the rate and the block add their number
STEPS = {
    1: "handshake",
    2: "rate",
    3: "erase",
    4: "reset configuration",
    5: "block",
    6: "verify",
    7: "option words",
    8: "loader",
    9: "lock",
}
