-- Runs two programs on the emulated machine once the test's KERNAL idles,
-- each poked into RAM as LOAD would put it and handed to the KERNAL to be
-- called where its SYS line points (or at its load address when it has
-- none), and saves a snapshot of the screen after each: first the palette program, then the
-- viewer. The files come from the environment: MIRVOLT_PALETTE_PRG,
-- MIRVOLT_VIEWER_PRG, and MIRVOLT_VIEWER_FRAMES, the frames the viewer
-- runs before its snapshot.

local cpu = manager.machine.devices[":u7"]
local memory = cpu.spaces["program"]

local function read_file(path)
  local file = assert(io.open(path, "rb"))
  local bytes = file:read("a")
  file:close()
  return bytes
end

-- Pokes the PRG and returns where it starts.
local function load_prg(path)
  local bytes = read_file(path)
  local load = bytes:byte(1) + 256 * bytes:byte(2)
  for i = 3, #bytes do memory:write_u8(load + i - 3, bytes:byte(i)) end
  -- A BASIC line "SYS nnnn" at $0801: the token $9E and the number.
  local sys = bytes:sub(3, 40):match("\158%s*(%d+)")
  if load == 0x0801 and sys then return tonumber(sys) end
  return load
end

-- The KERNAL's mailbox: it calls the address once the flag is set.
local start_flag, start_address = 0x02f8, 0x02f9

local function start(path)
  local address = load_prg(path)
  memory:write_u8(start_address, address % 256)
  memory:write_u8(start_address + 1, address // 256)
  memory:write_u8(start_flag, 1)
end

local viewer_frames = tonumber(os.getenv("MIRVOLT_VIEWER_FRAMES") or "100")
-- The palette program clears its bitmap in about six frames.
local steps = {
  [5] = function() start(os.getenv("MIRVOLT_PALETTE_PRG")) end,
  [30] = function() manager.machine.video:snapshot() end,
  [31] = function() start(os.getenv("MIRVOLT_VIEWER_PRG")) end,
  [31 + viewer_frames] = function()
    manager.machine.video:snapshot()
    print("mirvolt: snapshots saved")
  end,
  [32 + viewer_frames] = function() manager.machine:exit() end,
}

local frame = 0
emu.register_frame_done(function()
  frame = frame + 1
  if steps[frame] then steps[frame]() end
end)
