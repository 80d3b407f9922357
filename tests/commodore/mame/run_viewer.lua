-- Runs two programs on the emulated machine once the test's KERNAL idles,
-- each poked into RAM as LOAD would put it and handed to the KERNAL to be
-- called where its SYS line points (or at its load address when it has
-- none), and saves a snapshot of the screen after each: first the palette program, then the
-- viewer. The files come from the environment: MIRVOLT_PALETTE_PRG,
-- MIRVOLT_VIEWER_PRG, and MIRVOLT_VIEWER_FRAMES, the frames the viewer
-- runs before its snapshot. With MIRVOLT_STATE_FILE the machine's state is
-- written there too, beside the viewer's snapshot (see write_state).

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

-- The state a picture is shown from, in one file: $DD00, $D011, $D016,
-- $D018, $D020 and $D021 as the processor reads them (the viewer keeps the
-- I/O in), then the 16 KiB of the VIC-II's bank as the processor reads
-- them, then the 1,024 bytes of colour RAM. The bank is read by the
-- processor because the VIC-II's own address space answers a read from
-- here with the processor's side of the bus, whatever the bank; where the
-- two views of the bank differ (ROM or I/O for the one, the character ROM
-- for the other) the test refuses the bank. Colour RAM is read from its
-- memory, past the address decoding.
local function write_state(path)
  local file = assert(io.open(path, "wb"))
  local bytes = {}
  for _, register in ipairs({0xdd00, 0xd011, 0xd016, 0xd018, 0xd020, 0xd021}) do
    bytes[#bytes + 1] = string.char(memory:read_u8(register))
  end
  -- $DD00 bits 0 and 1 give the bank, inverted.
  local bank = (3 - memory:read_u8(0xdd00) % 4) * 0x4000
  for address = bank, bank + 0x3fff do bytes[#bytes + 1] = string.char(memory:read_u8(address)) end
  local colour_ram = manager.machine.memory.shares[":color_ram"]
  for offset = 0, 1023 do bytes[#bytes + 1] = string.char(colour_ram:read_u8(offset)) end
  file:write(table.concat(bytes))
  file:close()
end

local viewer_frames = tonumber(os.getenv("MIRVOLT_VIEWER_FRAMES") or "100")
-- The palette program clears its bitmap in about six frames.
local steps = {
  [5] = function() start(os.getenv("MIRVOLT_PALETTE_PRG")) end,
  [30] = function() manager.machine.video:snapshot() end,
  [31] = function() start(os.getenv("MIRVOLT_VIEWER_PRG")) end,
  [31 + viewer_frames] = function()
    manager.machine.video:snapshot()
    local state = os.getenv("MIRVOLT_STATE_FILE")
    if state then write_state(state) end
    print("mirvolt: snapshots saved")
  end,
  [32 + viewer_frames] = function() manager.machine:exit() end,
}

local frame = 0
emu.register_frame_done(function()
  frame = frame + 1
  if steps[frame] then steps[frame]() end
end)
