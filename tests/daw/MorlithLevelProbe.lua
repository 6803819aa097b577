ardour {
	["type"]    = "dsp",
	name        = "Morlith Level Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "Tavrin",
	description = [[Passes stereo audio through unchanged. On request it skips a given number of samples, then measures the RMS and peak of each channel over a given number of samples.]]
}

-- The request and the result go through the processor's shared memory, so
-- that the session script can read them:
--   int 0: state, set to 1 by the session script to ask for a measurement;
--          2 while measuring, 3 when the result is there
--   int 1: samples to skip, int 2: samples to measure
--   float 4, 5: RMS of channel 1 and 2; float 6, 7: their peaks

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local skip, left, count, sum, peak

function dsp_init (rate)
	self:shmem ():allocate (8)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	for c = 1, 2 do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c]:offset (0), ins[c]:offset (0), n_samples)
		end
	end

	local shm = self:shmem ()
	local state = shm:atomic_get_int (0)
	if state == 1 then
		skip = shm:atomic_get_int (1)
		left = shm:atomic_get_int (2)
		count = left
		sum = { 0, 0 }
		peak = { 0, 0 }
		state = 2
		shm:atomic_set_int (0, 2)
	end
	if state ~= 2 then
		return
	end

	if skip >= n_samples then
		skip = skip - n_samples
		return
	end
	local first = skip + 1
	local last = math.min (n_samples, skip + left)
	skip = 0

	for c = 1, 2 do
		local a = outs[c]:array ()
		local s, p = sum[c], peak[c]
		for i = first, last do
			local x = a[i]
			s = s + x * x
			if x > p then
				p = x
			elseif -x > p then
				p = -x
			end
		end
		sum[c], peak[c] = s, p
	end

	left = left - (last - first + 1)
	if left == 0 then
		local f = shm:to_float (4):array ()
		f[1] = math.sqrt (sum[1] / count)
		f[2] = math.sqrt (sum[2] / count)
		f[3] = peak[1]
		f[4] = peak[2]
		shm:atomic_set_int (0, 3)
	end
end
