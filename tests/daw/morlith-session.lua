-- Runs in ardour7-lua (see run-ardour-session.sh):
--   ardour7-lua -X morlith-session.lua <session folder> <expectations.lua> <Morlith module> [double-connection]
--
-- Creates a session on the dummy audio backend with one stereo track fed by
-- the backend's test sines, inserts Morlith as a VST3 between two level
-- probes, and goes through the steps of the expectations file (written by
-- MorlithArdourReference from the plug-in's in-process output): each step
-- changes parameters or the host's bypass, waits for the levels to settle and
-- measures them before and after the plug-in. Any difference beyond the
-- tolerance, or anything that does not set up, ends the script with an error
-- (and ardour7-lua with a non-zero status).
--
-- double-connection connects a second capture port to the first input on
-- purpose, to show that the connection check catches it.

local session_dir, expect_file, module_path, option = arg[1], arg[2], arg[3], arg[4]
if not (session_dir and expect_file and module_path) or (option and option ~= "double-connection") then
	error ("usage: ardour7-lua morlith-session.lua <session folder> <expectations.lua> <Morlith module> [double-connection]", 0)
end

local expect = dofile (expect_file)

local function check (condition, message)
	if not condition then
		error (message, 0)
	end
end

local function db (x)
	return 20 * math.log (x, 10)
end

-- The dummy backend, its test sines on the capture ports, faster than real time.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
check (backend and not backend:isnil (), "no dummy audio backend")
check (backend:set_device_name (expect.device) == 0, "the dummy backend refuses device " .. expect.device)
check (backend:set_driver ("10x Speed") == 0, "the dummy backend refuses to run faster than real time")
check (backend:set_buffer_size (expect.blockSize) == 0, "the dummy backend refuses " .. expect.blockSize .. " samples a period")

check (create_session (session_dir, "morlith", expect.sampleRate), "cannot create a session in " .. session_dir)
check (Session:nominal_sample_rate () == expect.sampleRate, "the session runs at " .. Session:nominal_sample_rate () .. " Hz")
check (Session:get_block_size () == expect.blockSize, "the session runs " .. Session:get_block_size () .. " samples a period")

-- Ardour knows the plug-in from its VST3 cache, and only this copy of it.
local found = {}
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == ARDOUR.PluginType.VST3 and p.name == "Morlith" then
		found[#found + 1] = p
	end
end
check (#found == 1, "Ardour lists " .. #found .. " VST3 plug-ins named Morlith, not one")
check (found[1].path == module_path, "Ardour's Morlith is " .. found[1].path .. ", not " .. module_path)

-- One stereo track, its inputs on the chosen capture ports, monitoring them.
-- Ardour connects a new track's inputs to physical capture ports by itself,
-- on a thread of its own that can come after this script on a busy machine:
-- input auto-connection is switched off for the whole run, and the track is
-- made without it.
ARDOUR.config ():set_input_auto_connect (ARDOUR.AutoConnectOption.ManualConnect)
check (ARDOUR.config ():get_input_auto_connect () == ARDOUR.AutoConnectOption.ManualConnect,
	"cannot switch Ardour's input auto-connection off")
local track = Session:new_audio_track (2, 2, nil, 1, "Morlith", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
check (track and not track:isnil (), "cannot add a stereo track")
local sources = {}
for c = 1, 2 do
	sources[c] = "system:capture_" .. expect.capturePorts[c]
	local input = track:input ():audio (c - 1)
	input:disconnect_all ()
	check (input:connect (sources[c]) == 0, "cannot connect " .. sources[c] .. " to " .. input:name ())
end
if option == "double-connection" then
	local extra = "system:capture_" .. (expect.capturePorts[1] == 1 and 2 or 1)
	check (track:input ():audio (0):connect (extra) == 0, "cannot connect " .. extra .. " as well")
end
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

-- Each input of the track must hear exactly its one capture port: anything
-- else connected to it adds its signal to what the probes measure.
local function check_inputs (when)
	local _, ports = Session:engine ():get_backend_ports ("", ARDOUR.DataType ("audio"), ARDOUR.PortFlags.IsOutput, C.StringVector ())
	for c = 1, 2 do
		local input = track:input ():audio (c - 1)
		local connected = {}
		for name in ports[4]:iter () do
			if input:connected_to (name) then
				connected[#connected + 1] = name
			end
		end
		check (#connected == 1 and connected[1] == sources[c],
			string.format ("%s: track input %s is connected to %s; it must be connected to %s alone",
				when, input:name (), #connected > 0 and table.concat (connected, ", ") or "nothing", sources[c]))
	end
end
check_inputs ("after connecting")

-- Probe, Morlith, probe: the first three plug-ins of the track.
local pre = ARDOUR.LuaAPI.new_luaproc (Session, "Morlith Level Probe")
local post = ARDOUR.LuaAPI.new_luaproc (Session, "Morlith Level Probe")
local morlith = ARDOUR.LuaAPI.new_plugin (Session, found[1].unique_id, ARDOUR.PluginType.VST3, "")
check (not pre:isnil () and not post:isnil (), "no level probe (Morlith Level Probe in the scripts folder)")
check (not morlith:isnil (), "Ardour cannot instantiate Morlith")
check (track:add_processor_by_index (pre, 0, nil, true) == 0, "cannot insert the first probe")
check (track:add_processor_by_index (morlith, 1, nil, true) == 0, "cannot insert Morlith")
check (track:add_processor_by_index (post, 2, nil, true) == 0, "cannot insert the second probe")
for i, p in ipairs ({ pre, morlith, post }) do
	check (track:nth_plugin (i - 1) == p, "the track's plug-ins are not in the order probe, Morlith, probe")
end

local insert = morlith:to_insert ()
local plugin = insert:plugin (0)
check (plugin:get_info ().n_inputs:n_audio () == 2 and plugin:get_info ().n_outputs:n_audio () == 2, "Morlith is not stereo in and out")
check (plugin:parameter_label (expect.hostBypassIndex) == "Bypass", "Morlith's last parameter is not the wrapper's Bypass")
local probes = { pre:to_insert ():plugin (0):to_luaproc ():shmem (), post:to_insert ():plugin (0):to_luaproc ():shmem () }

-- Asks both probes to skip the settling time and measure the window. A period
-- may pass between the two requests; the window holds whole periods of a
-- steady signal, so that does not change what either measures.
local function measure ()
	for _, shm in ipairs (probes) do
		shm:atomic_set_int (1, expect.settle)
		shm:atomic_set_int (2, expect.window)
		shm:atomic_set_int (0, 1)
	end
	local deadline = os.time () + 40
	while probes[1]:atomic_get_int (0) ~= 3 or probes[2]:atomic_get_int (0) ~= 3 do
		check (os.time () < deadline, "the probes did not finish measuring within 40 s")
		sleep (0.02)
	end
	local levels = {}
	for i, shm in ipairs (probes) do
		local f = shm:to_float (4):array ()
		levels[i] = { rms = { f[1], f[2] }, peak = { f[3], f[4] } }
	end
	return levels[1], levels[2]
end

local failures = {}
local function compare (step, what, measured, expected, tolerance)
	local ok = true
	for c = 1, 2 do
		ok = ok and math.abs (db (measured[c]) - db (expected[c])) <= tolerance
	end
	print (string.format ("  %-18s %-12s %9.4f %9.4f dB, expected %9.4f %9.4f (within %.4f dB) %s",
		step, what, db (measured[1]), db (measured[2]), db (expected[1]), db (expected[2]), tolerance, ok and "ok" or "FAILED"))
	if not ok then
		failures[#failures + 1] = step .. ": " .. what
	end
end

print (string.format ("Morlith in Ardour: %s on capture %d and %d, %d Hz, %d samples a period",
	expect.device, expect.capturePorts[1], expect.capturePorts[2], expect.sampleRate, expect.blockSize))

for _, step in ipairs (expect.steps) do
	for _, s in ipairs (step.settings) do
		check (plugin:parameter_label (s.index) == s.name,
			"Morlith's parameter " .. s.index .. " is " .. plugin:parameter_label (s.index) .. ", not " .. s.name)
		check (ARDOUR.LuaAPI.set_processor_param (morlith, s.index, s.value), "cannot set " .. s.name)
	end
	insert:enable (not step.hostBypass)
	check (insert:enabled () == not step.hostBypass, "the insert's bypass does not follow")
	-- Ardour bypasses a VST3 through the plug-in's own bypass parameter (the
	-- wrapper's), keeping it running: the plug-in itself has to pass the dry
	-- signal.
	check (morlith:active (), "Ardour deactivated Morlith instead of letting it bypass itself")
	local hostBypass = ARDOUR.LuaAPI.get_processor_param (morlith, expect.hostBypassIndex, true)
	check ((hostBypass > 0.5) == step.hostBypass, "the wrapper's bypass parameter is " .. hostBypass)

	check_inputs ("before measuring " .. step.name)
	local dry, wet = measure ()
	check_inputs ("after measuring " .. step.name)
	compare (step.name, "input RMS", dry.rms, expect.dry.rms, expect.exactToleranceDb)
	compare (step.name, "input peak", dry.peak, expect.dry.peak, expect.exactToleranceDb)
	if step.exact then
		-- Nothing but the dry signal may come out.
		compare (step.name, "= dry RMS", wet.rms, dry.rms, expect.exactToleranceDb)
		compare (step.name, "= dry peak", wet.peak, dry.peak, expect.exactToleranceDb)
	else
		compare (step.name, "output RMS", wet.rms, step.rms, expect.rmsToleranceDb)
		compare (step.name, "output peak", wet.peak, step.peak, expect.peakToleranceDb)
	end
end

if #failures > 0 then
	error (#failures .. " level(s) differ from the in-process run: " .. table.concat (failures, "; "), 0)
end
print ("Morlith in Ardour: every level as predicted")
